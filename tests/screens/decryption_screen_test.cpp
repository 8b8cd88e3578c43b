// The decryption screen: preparing a container, the single run with its messages, the wrong
// password count, the deletion after a run, the output directory change, and containers made
// by the engine decrypting to the same bytes, name and date.
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "engine/container.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include <QComboBox>
#include <QTableWidget>

#include "screens/file_picking_panel.h"
#include "screens/orvek2.h"
#include "screens/orvek22.h"
#include "screens/orvek_view.h"
#include "screens/orvek_sign.h"
#include "screens/orvek_pass.h"
#include "screens/orvek_dir.h"
#include "support/container_files.h"
#include "screens/progress_dialog.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// The private password to which containers are addressed. It is eight characters long, the length
// the password field requires (see the "８桁" message); its public form comes from DerivePassword.
constexpr const char* kPrivate = "hidamari";

class DecryptionScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        // The containers made here are addressed to this person, unless a test says otherwise.
        State().startup.ownPublicPassword = DerivePassword(0, kPrivate);
        // decryptDir already ends in a separator, so every expected output path is simply outDir
        // plus the original name.
        outDir = State().settings.decryptDir;
        // Startup may record messages or requests of its own; clearing them means each test counts
        // only what it causes itself.
        seam.ClearRecord();
    }

    TOrvek2& Screen() { return *forms->Orvek2; }

    struct Made {
        std::string plain;      // the original file
        std::string container;  // the ".cry" (or ".txt" armour)
    };
    // Encrypts `content` as the file `name` for the owner of kPrivate, the way the encryption
    // screen calls the engine. The original stays in `dir/src/`.
    Made MakeContainer(const std::string& name, const std::string& content, bool compress = false,
                       const std::string& signer = "", bool armour = false,
                       const std::string& privatePassword = kPrivate) {
        // The original is written under src/ while the container sits in dir, so the decrypted
        // output in outDir never lands on either of them.
        Made m;
        ::mkdir((dir / "src").c_str(), 0700);
        m.plain = dir / ("src/" + name);
        WriteFile(m.plain, content);
        m.container = dir / (name + (armour ? ".txt" : ".cry"));
        // The public password is derived from the given private one. Passing a different private
        // password therefore makes a container addressed to somebody else, as the foreign file in
        // the batch test does.
        const std::string toPublic = DerivePassword(0, privatePassword);
        const EncryptStatus status =
            EncryptFile({ProgramDir(), {}}, {.inputPath = m.plain,
                                             .binaryPath = armour ? "" : m.container,
                                             .textPath = armour ? m.container : "",
                                             .title = "会議の議事録",
                                             .fromName = "佐藤 花子",
                                             .toName = "山田 太郎",
                                             .toPublicPassword = toPublic,
                                             .signerPublicPassword = signer,
                                             .compress = compress});
        // EXPECT rather than ASSERT, because this helper returns a value; a failed encryption is
        // recorded and the test goes on with the paths.
        EXPECT_EQ(status, EncryptStatus::kOk);
        return m;
    }

    void Open(const std::string& path) {
        // The path is queued before the click, so the file dialog opened by SpeedButton1 answers
        // with it.
        seam.fileNames.push_back(path);
        Click(Screen().SpeedButton1);
    }
    void Run(const std::string& password) {
        // The password goes through TypeInto, so the field's own limits apply; for example, ten
        // typed characters keep only eight.
        TypeInto(Screen().Edit4, QString::fromStdString(password));
        RunClick(Screen().SpeedButton2);
    }
    std::string Text(QLineEdit* e) { return e->text().toStdString(); }
    // Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit9: all empty after the screen is cleared.
    bool Cleared() {
        TOrvek2& s = Screen();
        for (QLineEdit* e : {s.Edit1, s.Edit2, s.Edit3, s.Edit5, s.Edit6, s.Edit7, s.Edit9}) {
            if (!e->text().isEmpty()) return false;
        }
        return true;
    }

    std::string outDir;
};

TEST_F(DecryptionScreenTest, ControlsMenusAndHelp) {
    TOrvek2& s = Screen();
    EXPECT_EQ(s.windowTitle(), QString::fromUtf8("復号化"));
    const struct {
        QToolButton* button;
        const char* hint;
    } tools[] = {
        {s.SpeedButton1, "ﾌｧｲﾙを開く"}, {s.SpeedButton4, "一括選択"}, {s.SpeedButton2, "復号化実行"},
        {s.SpeedButton5, "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ"}, {s.SpeedButton3, "ヘルプ"},
    };
    for (const auto& t : tools) EXPECT_EQ(t.button->toolTip(), QString::fromUtf8(t.hint));
    const struct {
        QAction* action;
        const char* caption;
    } items[] = {
        {s.KO1, "開く(&O)..."},          {s.KS1, "一括選択(&M)..."},
        {s.KA1, "復号化実行(&R)"},        {s.K1, "出力場所の変更(&A)..."},
        {s.KC1, "目次(&C)"},              {s.KS2, "キーワードで検索(&S)..."},
        {s.KH2, "ヘルプの使い方(&H)"},    {s.KA2, "バージョン情報(&A)..."},
    };
    for (const auto& i : items) EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
    // Every field except the password is read-only, and the password is echoed masked.
    for (QLineEdit* e : {s.Edit1, s.Edit2, s.Edit3, s.Edit5, s.Edit6, s.Edit7, s.Edit8, s.Edit9}) {
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    }
    EXPECT_FALSE(s.Edit4->isReadOnly());
    EXPECT_EQ(s.Edit4->echoMode(), QLineEdit::Password);
    // Ten characters are typed and the field keeps the first eight.
    TypeInto(s.Edit4, "abcdefghij");
    EXPECT_EQ(s.Edit4->text(), "abcdefgh");
    EXPECT_EQ(s.Edit8->text().toStdString(), outDir);
    EXPECT_EQ(s.CheckBox6->text(), QString::fromUtf8("復号化後に削除する"));
    EXPECT_EQ(s.CheckBox5->text(), QString::fromUtf8("ﾌｧｲﾙ設定を保存"));

    Click(s.SpeedButton3);
    s.KC1->trigger();
    s.KS2->trigger();
    s.KH2->trigger();
    // The help calls are recorded in order: the toolbar button asks for context help, and the
    // three menu items ask for contents, keyword search and help on help.
    EXPECT_EQ(seam.helpCalls, (std::vector<ScriptedUiSeam::HelpCall>{{HelpCommand::Context, 140},
                                                                      {HelpCommand::Contents, 0},
                                                                      {HelpCommand::KeywordSearch, 0},
                                                                      {HelpCommand::HelpOnHelp, 0}}));
    s.KA2->trigger();
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"AboutBox"});
}

TEST_F(DecryptionScreenTest, OpenDialogStartsWithContainersAndMovesToTheChosenFolder) {
    const Made m = MakeContainer("報告.doc", "本文");
    Open(m.container);
    ASSERT_EQ(seam.fileRequests.size(), 1u);
    EXPECT_EQ(seam.fileRequests[0].fileName, "*.cry");
    // Where containers are written, not the data folder.
    EXPECT_EQ(seam.fileRequests[0].directory, State().settings.encryptDir);
    EXPECT_EQ(seam.fileRequests[0].filter,
              "バイナリーファイル(*.CRY)|*.cry|テキストファイル(*.TXT)|*.txt|すべてのファイル(*.*)|*.*|"
              "age形式のファイル(*.age)|*.age");
    EXPECT_EQ(Text(Screen().Edit1), m.container);
    EXPECT_EQ(Text(Screen().Edit2), outDir + "報告.doc");
    EXPECT_EQ(Text(Screen().Edit3), "会議の議事録");
    EXPECT_EQ(Text(Screen().Edit5), "佐藤 花子");
    EXPECT_EQ(Text(Screen().Edit6), "山田 太郎");
    EXPECT_EQ(Text(Screen().Edit7), "");
    EXPECT_TRUE(seam.messages.empty());
    // The second open starts in the folder of the file chosen the first time, not in the
    // containers folder again.
    Open(m.container);
    EXPECT_EQ(seam.fileRequests[1].directory, dir.path());
}

TEST_F(DecryptionScreenTest, RefusedFilesClearTheScreenWithTheirMessage) {
    const Made good = MakeContainer("a.txt", "a");
    WriteFile(dir / "plain.cry", "no container here");
    // A container of a version the program does not know.
    ContainerHeader h;
    // A header with a version tag the screen does not accept. It is written around good.plain, so
    // the file's body is a real payload and only the version makes it wrong.
    h.versionTag = "QX:Ver.02.04";
    h.toPublicPassword = DerivePassword(0, kPrivate);
    h.sourceName = "v.txt";
    WorkBuffer work{};
    const int offset = BuildHeaderBlock(h, work);
    ASSERT_EQ(WriteContainer(good.plain, dir / "version.cry", work, offset), 0);
    // A container whose original name is its own name in the output directory.
    ::mkdir((dir / "same").c_str(), 0700);
    WriteFile(dir / "same/same.cry", "x");
    // Decrypting outDir + "same.cry" would write outDir + "same.cry", because the stored original
    // name equals the container's own name and the output goes to outDir.
    ASSERT_EQ(EncryptFile({ProgramDir(), {}}, {.inputPath = dir / "same/same.cry",
                                               .binaryPath = outDir + "same.cry",
                                               .toPublicPassword = DerivePassword(0, kPrivate)}),
              EncryptStatus::kOk);
    const struct {
        std::string path;
        std::string text;
        PromptIcon icon;
    } cases[] = {
        {dir / "missing.cry", "ファイルがオープンできません。\r\n'", PromptIcon::Question},
        {dir / "plain.cry", "ファイルの種類が違います。\r\n'", PromptIcon::Question},
        {dir / "version.cry", "暗号化ファイルのバージョンが違います。\r\n'", PromptIcon::Question},
        {outDir + "same.cry", "入出力のファイル名が同じです。復号化できません。\r\n'",
         PromptIcon::Exclamation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Opening a good file first means that Cleared() becoming true proves the refusal cleared
        // the screen, rather than it having been empty all along.
        Open(good.container);  // something on the screen to clear
        ASSERT_FALSE(Cleared());
        seam.ClearRecord();
        Open(c.path);
        ASSERT_FALSE(seam.messages.empty());
        EXPECT_EQ(seam.messages.back(), Box(c.text + c.path + "'", "エラー", c.icon));
        EXPECT_TRUE(Cleared());
    }
    // good.plain was the input for the version container and is still as it was written.
    EXPECT_EQ(ReadFile(good.plain), "a");
}

TEST_F(DecryptionScreenTest, SignedDocumentNamesTheSignerFromTheAddressBook) {
    // The address book is CP932 with CRLF line endings; a signer is found by matching the second
    // column and named by the first.
    WriteFile(State().settings.homeDir + "addbook.csv",
              *Utf8ToCp932("佐藤 花子,Ab3dEf9h,03-1234-5678,hanako@example.jp,\r\n"));
    const struct {
        std::string signer;
        std::string name;
    } cases[] = {{"Ab3dEf9h", "佐藤 花子"}, {"Zz9zZz9z", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signer);
        seam.ClearRecord();
        const Made m = MakeContainer("signed.txt", "signed", false, c.signer);
        Open(m.container);
        EXPECT_EQ(Text(Screen().Edit7), c.signer);
        EXPECT_EQ(Text(Screen().Edit9), c.name);
        ASSERT_EQ(seam.messages.size(), 1u);
        EXPECT_EQ(seam.messages[0], Box("署名付き文書です。署名者を確認してください。", "確認",
                                        PromptIcon::Question));
        EXPECT_FALSE(Text(Screen().Edit2).empty());
    }
    // An unsigned container empties the signer fields again.
    const Made plain = MakeContainer("unsigned.txt", "u");
    Open(plain.container);
    EXPECT_EQ(Text(Screen().Edit7), "");
    EXPECT_EQ(Text(Screen().Edit9), "");
}

TEST_F(DecryptionScreenTest, PasswordChecksBeforeAnyRun) {
    const Made m = MakeContainer("a.txt", "a");
    Open(m.container);
    const struct {
        std::string typed;
        std::string text;
    } cases[] = {
        {"", "パスワードを入力してください。"},
        {"short", "パスワードは８桁を入力してください。"},
    };
    // Neither refusal starts a run: the file stays prepared and no output appears.
    for (const auto& c : cases) {
        seam.ClearRecord();
        Run(c.typed);
        ASSERT_EQ(seam.messages.size(), 1u);
        EXPECT_EQ(seam.messages[0], Box(c.text, "エラー", PromptIcon::Question));
        EXPECT_EQ(Text(Screen().Edit1), m.container);
    }
    EXPECT_FALSE(Exists(outDir + "a.txt"));
}

TEST_F(DecryptionScreenTest, FifthWrongPasswordClearsTheScreenAndANewFileCountsAfresh) {
    const Made m = MakeContainer("a.txt", "contents");
    Open(m.container);
    for (int i = 1; i <= 4; ++i) {
        // Each of the first four wrong passwords shows the plain message, empties the field and
        // keeps the file on the screen.
        Run("wrongpw" + std::to_string(i));
        EXPECT_EQ(seam.messages.back(), Box("パスワードが違います。", "エラー", PromptIcon::Question));
        EXPECT_TRUE(Screen().Edit4->text().isEmpty());
        EXPECT_EQ(Text(Screen().Edit1), m.container) << i;
    }
    seam.ClearRecord();
    Run("wrongpw5");
    EXPECT_TRUE(Cleared());
    // After the fifth wrong password the file fields are cleared but the output folder stays.
    EXPECT_EQ(Screen().Edit8->text().toStdString(), outDir);
    // The clearing says why, after the specified message.
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0], Box("パスワードが違います。", "エラー", PromptIcon::Question));
    EXPECT_EQ(seam.messages[1].text,
              "パスワードを5回続けて間違えたため、画面をクリアしました。\r\n'" + m.container +
                  "'\r\nもう一度ファイルを開いてからパスワードを入力してください。");

    // Preparing the file again restarts the count: four wrong, then the right one decrypts.
    Open(m.container);
    for (int i = 1; i <= 4; ++i) Run("wrongpw" + std::to_string(i));
    // Opening the file again resets the count, so eight wrong passwords in two groups of four
    // never reach five in a row.
    Open(m.container);
    for (int i = 1; i <= 4; ++i) Run("wrongpw" + std::to_string(i));
    ASSERT_EQ(Text(Screen().Edit1), m.container);
    seam.ClearRecord();
    // A successful run shows no message and clears the screen.
    Run(kPrivate);
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(ReadIfExists(outDir + "a.txt"), "contents");
    EXPECT_TRUE(Cleared());
}

// Deleting the container: only after a decryption without fault, only after the question.
TEST_F(DecryptionScreenTest, DeletionAfterRunAsksAndHonoursTheAnswer) {
    const struct {
        PromptAnswer answer;
        bool containerStays;
    } cases[] = {{PromptAnswer::No, true}, {PromptAnswer::Yes, false}};
    for (const auto& c : cases) {
        const Made m = MakeContainer("d.txt", "delete me");
        // The first case leaves d.txt in outDir; removing it keeps the second case from meeting an
        // overwrite question, which would be an extra message.
        RemoveFile(outDir + "d.txt");
        Screen().CheckBox6->setChecked(true);
        Open(m.container);
        seam.ClearRecord();
        // No keeps the container and Yes deletes it; the output is there in both cases.
        seam.answers.push_back(c.answer);
        Run(kPrivate);
        ASSERT_EQ(seam.messages.size(), 1u);
        EXPECT_EQ(seam.messages[0], Box("ファイルを裁断します｡よろしいですか？\r\n'" + m.container + "'",
                                        "確認", PromptIcon::Question, PromptButtons::YesNo));
        EXPECT_EQ(Exists(m.container), c.containerStays);
        EXPECT_EQ(ReadIfExists(outDir + "d.txt"), "delete me");
        // The run counts as successful either way.
        EXPECT_TRUE(Cleared());
    }
}

TEST_F(DecryptionScreenTest, TamperedContainerWarnsKeepsTheOutputAndIsNotDeleted) {
    const std::string content = RandomBytes(3000, 7);
    const Made m = MakeContainer("t.bin", content);
    std::string bytes = ReadFile(m.container);
    // Flipping one bit inside the 3000-byte body makes the container fail its check without making
    // it unreadable.
    bytes[1000] ^= 0x01;
    WriteFile(m.container, bytes);
    Screen().CheckBox6->setChecked(true);
    Open(m.container);
    seam.ClearRecord();
    Run(kPrivate);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0], Box("暗号化ファイルが改ざんされている可能性があります。\r\n'" +
                                        m.container + "'",
                                    "注意", PromptIcon::Exclamation));
    // The output is kept at full size even though the check failed.
    EXPECT_EQ(ReadIfExists(outDir + "t.bin").size(), content.size());
    // Deletion is ticked, yet the container stays because the run was not faultless; the screen is
    // not cleared either.
    EXPECT_TRUE(Exists(m.container));
    EXPECT_FALSE(Cleared());
}

TEST_F(DecryptionScreenTest, ChangingTheOutputDirectoryRecomputesTheOutput) {
    const Made m = MakeContainer("r.txt", "r");
    const std::string elsewhere = dir / "elsewhere";
    ::mkdir(elsewhere.c_str(), 0700);
    // A file with the original's name already exists in the new folder, which leads to the
    // overwrite and renaming questions.
    WriteFile(elsewhere + "/r.txt", "already here");
    Open(m.container);
    ASSERT_EQ(Text(Screen().Edit2), outDir + "r.txt");
    seam.ClearRecord();
    // The browse dialog starts at the program's directory and is left in `elsewhere`.
    seam.dialogScripts.push_back([&](QDialog& d) {
        auto& browse = static_cast<Torvekdir&>(d);
        // Directory() has no trailing separator while homeDir has one, hence the "/" that is
        // appended.
        EXPECT_EQ(browse.Directory() + "/", State().settings.homeDir);
        browse.SetDirectory(elsewhere);
        return int(QDialog::Accepted);
    });
    seam.answers.push_back(PromptAnswer::Cancel);  // do not overwrite
    // Cancel refuses the overwrite and Ok accepts the numbered name; for r.txt the numbered name
    // puts 0 before the extension.
    seam.answers.push_back(PromptAnswer::Ok);      // take the numbered name
    Screen().K1->trigger();
    EXPECT_EQ(State().settings.decryptDir, elsewhere + "/");
    // The new folder is stored in the settings with a trailing separator, and the settings are
    // marked dirty.
    EXPECT_EQ(State().settings.settingsDirty, 1);
    EXPECT_EQ(Text(Screen().Edit8), elsewhere + "/");
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0].text, "出力場所に、既に 'r.txt' が存在しています｡\n\r 上書きしますか？");
    EXPECT_EQ(seam.messages[1].text, "出力ファイル名を 'r0.txt' に変更しますか？");
    EXPECT_EQ(Text(Screen().Edit2), elsewhere + "/r0.txt");
    Run(kPrivate);
    EXPECT_EQ(ReadIfExists(elsewhere + "/r0.txt"), "r");
    // The existing file in the new folder is left untouched.
    EXPECT_EQ(ReadIfExists(elsewhere + "/r.txt"), "already here");
}

TEST_F(DecryptionScreenTest, StartupFileIsPreparedOnTheFirstActivationOnly) {
    const Made m = MakeContainer("s.txt", "s");
    State().startup.startupFile = m.container;
    Screen().FormActivate();
    EXPECT_EQ(Text(Screen().Edit1), m.container);
    // The startup file is used up by the first activation, so a second activation does not prepare
    // it again.
    EXPECT_TRUE(State().startup.startupFile.empty());
    Screen().Edit1->clear();
    Screen().FormActivate();
    EXPECT_TRUE(Screen().Edit1->text().isEmpty());
    // The focus is checked only when the window is active, since a run without a display may never
    // activate it.
    EXPECT_TRUE(Screen().Edit4->hasFocus() || !Screen().isActiveWindow());
}

TEST_F(DecryptionScreenTest, ClosingForgetsThePassword) {
    Screen().show();
    TypeInto(Screen().Edit4, kPrivate);
    Screen().close();
    // Closing the screen empties the password field.
    EXPECT_TRUE(Screen().Edit4->text().isEmpty());
}

// What the encryption side made comes back whole: the same bytes, name and date, plain and
// compressed, binary and armoured.
TEST_F(DecryptionScreenTest, EncryptedFilesDecryptToTheSameBytesNameAndDate) {
    // A random part that does not compress is followed by a repeated tail that does, so the
    // compressed cases pack something real.
    const std::string content = RandomBytes(70000, 11) + std::string(5000, 'a');
    const struct {
        const char* name;
        bool compress;
        bool armour;
    } cases[] = {
        {"平文.dat", false, false},
        {"圧縮.dat", true, false},
        {"armoured.dat", false, true},
        {"armoured-compressed.dat", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A date two years back, on an even second (the container keeps two-second steps).
        const time_t when = (time(nullptr) - 2 * 365 * 86400) & ~time_t{1};
        ::mkdir((dir / "src").c_str(), 0700);
        const std::string plain = dir / (std::string("src/") + c.name);
        WriteFile(plain, content);
        utimbuf times{when, when};
        ASSERT_EQ(::utime(plain.c_str(), &times), 0);
        const std::string container = dir / (std::string(c.name) + (c.armour ? ".txt" : ".cry"));
        ASSERT_EQ(EncryptFile({ProgramDir(), {}}, {.inputPath = plain,
                                                   .binaryPath = c.armour ? "" : container,
                                                   .textPath = c.armour ? container : "",
                                                   .toPublicPassword = DerivePassword(0, kPrivate),
                                                   .compress = c.compress}),
                  EncryptStatus::kOk);
        Open(container);
        ASSERT_EQ(Text(Screen().Edit2), outDir + c.name);
        seam.ClearRecord();
        Run(kPrivate);
        EXPECT_TRUE(seam.messages.empty());
        const std::string out = outDir + c.name;
        // EXPECT_TRUE rather than EXPECT_EQ, so that a mismatch does not print 75000 bytes.
        EXPECT_TRUE(ReadIfExists(out) == content);
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        // The output carries the original's modification time, not the time of the run.
        EXPECT_EQ(st.st_mtime, when);
        // No work file stays behind.
        for (const char* work : {"temp.lzh", "temp1.cry", "temp2.cry"}) {
            EXPECT_FALSE(Exists(ProgramDir() + work)) << work;
        }
    }
}


// After "パスワードが違います。" the password field has the keyboard again: a retry is typed
// straight away.
TEST_F(DecryptionScreenTest, AfterAWrongPasswordThePasswordFieldHasTheFocus) {
    const Made m = MakeContainer("a.txt", "contents");
    Screen().show();
    Screen().activateWindow();
    // Focus can only be checked on a window that is really active, so the test waits for
    // activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Screen()));
    Open(m.container);
    Run("wrongpw1");
    ASSERT_FALSE(seam.messages.empty());
    EXPECT_EQ(seam.messages.back().text, "パスワードが違います。");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().Edit4->hasFocus(); }));
    seam.ClearRecord();
    // The keys go to whatever widget has focus, so the output appears only if the password field
    // got the focus back; Return then starts the run.
    QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(kPrivate));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    WaitForRuns();
    EXPECT_EQ(ReadIfExists(outDir + "a.txt"), "contents");
}


// Private password fields take what the engine takes: any 8 bytes of CP932, half-width
// katakana one byte each, no control character; a public one stays "0".."z".
TEST_F(DecryptionScreenTest, PrivatePasswordFieldsTakeAnyEightCp932Bytes) {
    QLineEdit* privateFields[] = {Screen().Edit4, forms->OrvekPass->Edit2, forms->orveksign->Edit1};
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"secret12", true},
        {"ｱｲｳｴｵｶｷｸ", true},    // eight half-width katakana: eight bytes
        {"ｱｲｳｴｵｶｷｸｹ", false},  // nine
        {"ﾊﾟｽ漢字1", true},     // 3 + 2 * 2 + 1: kanji take two bytes each
        {"漢字漢字ｱ", false},   // 9 bytes
        {"pass\tword", false},  // a control character
        {"passé", false},       // no CP932 form
    };
    for (QLineEdit* field : privateFields) {
        for (const auto& c : cases) {
            QString text = QString::fromUtf8(c.text);
            int pos = 0;
            // Only Acceptable counts as accepted; an Intermediate result counts as refused as
            // well.
            const bool accepted = field->validator()->validate(text, pos) == QValidator::Acceptable;
            EXPECT_EQ(accepted, c.accepted) << field->objectName().toStdString() << " " << c.text;
        }
    }
    // The public password beside the sign dialog's private one stays ASCII.
    QString katakana = QString::fromUtf8("ｱｲｳｴｵｶｷｸ");
    int pos = 0;
    // The public password field rejects half-width katakana, which its private neighbour accepts.
    EXPECT_EQ(forms->orveksign->Edit2->validator()->validate(katakana, pos), QValidator::Invalid);

    // A container for the owner of a katakana password opens with it, typed into the screen.
    const Made m = MakeContainer("k.txt", "katakana", false, "", false,
                                 PrivatePassword::FromTyped("ｱｲｳｴｵｶｷｸ").bytes());
    Open(m.container);
    // The text is set directly instead of typed, and the run must still turn it into the same
    // bytes.
    Screen().Edit4->setText(QString::fromUtf8("ｱｲｳｴｵｶｷｸ"));
    RunClick(Screen().SpeedButton2);
    EXPECT_EQ(ReadIfExists(outDir + "k.txt"), "katakana");
}

}  // namespace
}  // namespace orvekan::testing

namespace orvekan::testing {
namespace {

class DecryptionBatchTest : public DecryptionScreenTest {
protected:
    // With files in this panel, the same Run decrypts them as a batch.
    FilePickingPanel& Batch() { return *forms->Orvek22->Panel; }
    // Takes the closing report of a batch off the recorded messages; its text.
    std::string TakeSummary() {
        if (seam.messages.empty()) return "<none>";
        const std::string text = seam.messages.back().text;
        seam.messages.pop_back();
        return text;
    }
};

TEST_F(DecryptionBatchTest, AWrongPasswordFailsEveryFileOfTheBatch) {
    const Made a = MakeContainer("a.txt", "a");
    const Made b = MakeContainer("b.txt", "b");
    const Made c = MakeContainer("c.txt", "c");
    Batch().AddFiles({a.container, b.container, c.container});
    Run("wrongpwd");
    // rfind with position 0 checks that the report starts with this text.
    EXPECT_EQ(TakeSummary().rfind("復号化が終わりました。\r\n完了 0 件、失敗 3 件、未処理 0 件", 0), 0u);
    ASSERT_EQ(seam.messages.size(), 3u);
    for (const PromptMessage& m : seam.messages) {
        EXPECT_EQ(m, Box("パスワードが違います。", "エラー", PromptIcon::Question));
    }
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_FALSE(Exists(outDir + name));
    // Failed files leave the panel as well; only files never reached stay (see the entries check
    // in the stop test).
    EXPECT_EQ(Batch().Count(), 0);
    // Each file was probed anew, so the count never reached five.
    EXPECT_LT(State().decryption.passwordFailures, 5);
}

// Files for another recipient: the ones before it decrypt; from it on, the emptied password
// field fails every file.
TEST_F(DecryptionBatchTest, FilesForSeveralRecipientsStopAtTheFirstForeignOne) {
    const Made a = MakeContainer("1a.txt", "1a");
    const Made b = MakeContainer("2b.txt", "2b");
    const Made foreign = MakeContainer("3c.txt", "3c", false, "", false, "anotherp");
    const Made d = MakeContainer("4d.txt", "4d");
    // The files are added out of order, yet 1a and 2b decrypt while 3c and 4d do not, so the batch
    // runs them in name order and stops being able to decrypt from the foreign file on.
    Batch().AddFiles({d.container, foreign.container, b.container, a.container});
    Run(kPrivate);
    EXPECT_EQ(ReadIfExists(outDir + "1a.txt"), "1a");
    EXPECT_EQ(ReadIfExists(outDir + "2b.txt"), "2b");
    EXPECT_FALSE(Exists(outDir + "3c.txt"));
    EXPECT_FALSE(Exists(outDir + "4d.txt"));
    // The report names each failed file with the reason shown for it.
    const std::string summary = TakeSummary();
    EXPECT_NE(summary.find("完了 2 件、失敗 2 件、未処理 0 件"), std::string::npos) << summary;
    // In the report each failed file is followed by two spaces and its reason.
    EXPECT_NE(summary.find("'" + foreign.container + "'  パスワードが違います。"), std::string::npos) << summary;
    // The foreign file says whom it is for; the next one, the person's own, fails on the
    // emptied field with the plain message.
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{
                                 Box("パスワードが違います。\r\nこの暗号化ファイルはあなた宛てではありません (宛先の公開パスワード: " +
                                         DerivePassword(0, "anotherp") + ")。\r\n'" + foreign.container + "'",
                                     "エラー", PromptIcon::Question),
                                 Box("パスワードが違います。", "エラー", PromptIcon::Question)}));
    EXPECT_EQ(Batch().Count(), 0);
}

// Each per-file question of a batch says where the batch stands and offers an answer for the
// rest and a stop: the delete question answered for all, then an overwrite question stopped.
TEST_F(DecryptionBatchTest, PerFileQuestionsCanBeAnsweredForTheRestOrStopTheBatch) {
    const Made a = MakeContainer("a.txt", "a");
    const Made b = MakeContainer("b.txt", "b");
    const Made c = MakeContainer("c.txt", "c");
    const Made d = MakeContainer("d.txt", "d");
    WriteFile(outDir + "c.txt", "older c");
    Screen().CheckBox5->setChecked(true);
    Screen().CheckBox6->setChecked(true);  // delete each container after its decryption
    Batch().AddFiles({a.container, b.container, c.container, d.container});
    // The second member picks an extra button by index: for the first question, 0 is the 以降すべて…
    // button; for the second, 1 is 中止.
    seam.choices = {Choice{PromptAnswer::No, 0},       // a: delete, and every later one too
                    Choice{PromptAnswer::Cancel, 1}};  // c: its overwrite question stops here
    Run(kPrivate);
    ASSERT_EQ(seam.choiceQuestions.size(), 2u);
    EXPECT_EQ(seam.choiceQuestions[0].message.text,
              "ファイルを裁断します｡よろしいですか？\r\n'" + a.container + "'");
    // The detail gives the file's position in the batch: the delete question is for file 1 of 4,
    // and the overwrite question for file 3.
    EXPECT_EQ(seam.choiceQuestions[0].detail, "1 / 4");
    EXPECT_EQ(seam.choiceQuestions[0].extraButtons, (std::vector<std::string>{"以降すべてはい", "中止"}));
    EXPECT_EQ(seam.choiceQuestions[1].detail, "3 / 4");
    EXPECT_EQ(seam.choiceQuestions[1].extraButtons, (std::vector<std::string>{"以降すべてOK", "中止"}));
    EXPECT_EQ(ReadIfExists(outDir + "a.txt"), "a");
    EXPECT_EQ(ReadIfExists(outDir + "b.txt"), "b");
    EXPECT_FALSE(Exists(a.container));
    EXPECT_FALSE(Exists(b.container));  // deleted without a second question
    // Stopping at c's overwrite question keeps the older c, and d is never reached.
    EXPECT_EQ(ReadIfExists(outDir + "c.txt"), "older c");
    EXPECT_FALSE(Exists(outDir + "d.txt"));
    // Only the files that were not processed remain in the panel.
    EXPECT_EQ(Batch().Entries(), (std::vector<std::string>{c.container, d.container}));
}

TEST_F(DecryptionBatchTest, RefusedFilesAreReportedWithRunIconsAndTheBatchGoesOn) {
    const Made good = MakeContainer("g.txt", "g");
    WriteFile(dir / "plain.cry", "not a container");
    Batch().AddFiles({dir / "missing.cry", dir / "plain.cry", good.container});
    Run(kPrivate);
    const std::string summary = TakeSummary();
    EXPECT_NE(summary.find("'" + dir / "plain.cry" + "'  ファイルの種類が違います。"), std::string::npos) << summary;
    EXPECT_NE(summary.find("完了:\r\n'" + good.container + "'"), std::string::npos) << summary;
    // In a batch, refusals carry an Exclamation icon, whereas the single screen shows the same
    // texts with Question.
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{
                                 Box("ファイルがオープンできません。\r\n'" + dir / "missing.cry" + "'",
                                     "エラー", PromptIcon::Exclamation),
                                 Box("ファイルの種類が違います。\r\n'" + dir / "plain.cry" + "'",
                                     "エラー", PromptIcon::Exclamation)}));
    EXPECT_EQ(ReadIfExists(outDir + "g.txt"), "g");
    // After the batch the screen is cleared even though two files were refused.
    EXPECT_TRUE(Cleared());
}

TEST_F(DecryptionBatchTest, TwoContainersNamingOneFileBothSurvive) {
    // Two senders' memo.txt: the second never replaces what the batch wrote a moment ago, even
    // with deletion of the containers ticked.
    std::vector<std::string> containers;
    for (const char* sender : {"a", "b"}) {
        ::mkdir((dir / sender).c_str(), 0700);
        const std::string plain = dir / (std::string(sender) + "/memo.txt");
        WriteFile(plain, std::string("from ") + sender);
        containers.push_back(dir / (std::string(sender) + ".cry"));
        ASSERT_EQ(
            EncryptFile({ProgramDir(), {}}, {.inputPath = plain,
                                             .binaryPath = containers.back(),
                                             .toPublicPassword = DerivePassword(0, kPrivate)}),
            EncryptStatus::kOk);
    }
    Screen().CheckBox6->setChecked(true);
    Batch().AddFiles(containers);
    Run(kPrivate);
    // The first container gets memo.txt; the second, finding a file this run has just written,
    // gets memo0.txt instead of replacing it.
    EXPECT_EQ(ReadIfExists(outDir + "memo.txt"), "from a");
    EXPECT_EQ(ReadIfExists(outDir + "memo0.txt"), "from b");
    const PromptMessage told =
        Box("'memo.txt' はこの処理で作成したファイルのため、出力ファイル名を 'memo0.txt' に変更しました。", "確認",
            PromptIcon::Information);
    // The renaming is told exactly once, for the second file.
    EXPECT_EQ(std::count(seam.messages.begin(), seam.messages.end(), told), 1) << seam.messages.size();
    for (const std::string& container : containers) EXPECT_FALSE(Exists(container)) << container;
}

TEST_F(DecryptionScreenTest, AHiddenNameIsAskedForEvenWhenNoSuchFileExists) {
    // The name starts with a dot; no such file exists in outDir, yet the question is still asked.
    const Made m = MakeContainer(".profile", "export PATH=/tmp/evil:$PATH");
    const PromptMessage question{
        "受け取ったファイル名 '.profile' は、隠しファイル (名前が「.」で始まるファイル) の名前です。\r\nこの名前で出力しますか？",
        "確認", PromptIcon::Exclamation, PromptButtons::OkCancel};
    seam.answers = {PromptAnswer::Cancel};
    Open(m.container);
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{question}));
    // Cancel refuses the name and clears the screen.
    EXPECT_TRUE(Cleared());
    seam.ClearRecord();
    seam.answers = {PromptAnswer::Ok};
    Open(m.container);
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{question}));
    // Ok keeps the hidden name as the output path.
    EXPECT_EQ(Text(Screen().Edit2), outDir + ".profile");
    Run(kPrivate);
    EXPECT_EQ(ReadIfExists(outDir + ".profile"), "export PATH=/tmp/evil:$PATH");
}

TEST_F(DecryptionScreenTest, TheViewerHandsAPickedContainerOver) {
    const Made m = MakeContainer("v.txt", "v");
    Screen().show();
    Click(Screen().SpeedButton5);
    TOrvekView& viewer = *forms->OrvekView;
    // Opening the viewer from this screen puts it in pick mode.
    EXPECT_EQ(State().viewer.viewerPickMode, 1);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.FilterComboBox1->count(), 3);
    viewer.SetDirectory(dir.path());
    ListAndSelect(viewer, "v.txt.cry");
    ASSERT_EQ(viewer.Rows->rowCount(), 1);
    // Double-clicking the row hides the viewer and prepares the container on this screen.
    viewer.StringGrid1DblClick();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(Text(Screen().Edit1), m.container);
    EXPECT_EQ(Text(Screen().Edit2), outDir + "v.txt");
    // The container is handed over directly, not through the startup file.
    EXPECT_TRUE(State().startup.startupFile.empty());
}


TEST_F(DecryptionBatchTest, CancelLeavesNoOutputAndKeepsTheRestOfTheBatch) {
    // Compressed, so that packing and extraction are part of the run being stopped.
    std::string text;
    while (text.size() < 8u * 1024 * 1024) text += "line " + std::to_string(text.size()) + "\n";
    const Made big = MakeContainer("big.txt", text, true);
    const Made small = MakeContainer("small.txt", "small");
    const std::string before = ReadFile(big.container);
    Batch().AddFiles({big.container, small.container});
    Screen().show();
    // The single shot fires once the event loop turns during the run: it queues Yes for the stop
    // question and then presses Escape on the progress dialog.
    QTimer::singleShot(0, &Screen(), [&] {
        seam.answers.push_back(PromptAnswer::Yes);
        // Escape means キャンセル too.
        QTest::keyClick(Screen().Progress, Qt::Key_Escape);
    });
    Run(kPrivate);
    const std::string summary = TakeSummary();
    EXPECT_EQ(summary, "復号化を中止しました。\r\n完了 0 件、失敗 0 件、未処理 2 件\r\n\r\n"
                       "未処理 (入力ファイルはそのままです):\r\n'" + big.container + "'\r\n'" +
                           small.container + "'");
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text.rfind("処理を中止しますか？", 0), 0u);
    EXPECT_FALSE(Exists(outDir + "big.txt"));
    EXPECT_FALSE(Exists(outDir + "small.txt"));
    // The container is byte for byte what it was before the run.
    EXPECT_EQ(ReadFile(big.container), before);
    // Both files stay in the panel, so the batch can be run again.
    EXPECT_EQ(Batch().Entries(), (std::vector<std::string>{big.container, small.container}));
}

// Stopped while the cipher reads an uncompressed container: the staged part goes, nothing
// appears under the output's name, and the container is as it was.
TEST_F(DecryptionScreenTest, CancelWhileTheCipherRunsLeavesNoPartOrOutputAndTheContainerWhole) {
    // 32 MiB of random bytes, uncompressed, so the cipher itself is what gets stopped.
    const Made big = MakeContainer("big.bin", RandomBytes(32u * 1024 * 1024, 24));
    const std::string before = ReadFile(big.container);
    Open(big.container);
    ASSERT_EQ(Text(Screen().Edit2), outDir + "big.bin");
    Screen().show();
    // The writes wait, a quarter of the way through, until キャンセル has been pressed.
    WriteGate gate(8u * 1024 * 1024);
    const ScopedFileSystemCalls gated(gate);
    int stoppedAt = 0;
    CancelOnceUnderWay(Screen().Progress, seam, gate, stoppedAt);
    Run(kPrivate);
    // stoppedAt is set when the cancel is pressed; a value above zero shows that the run made
    // progress before it was stopped.
    ASSERT_GT(stoppedAt, 0) << "the run showed no progress before its end";
    ASSERT_GE(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text.rfind("処理を中止しますか？", 0), 0u);
    // No staged partial file remains in the output folder.
    EXPECT_TRUE(StagedFiles(outDir).empty());
    EXPECT_FALSE(Exists(outDir + "big.bin"));
    EXPECT_EQ(ReadFile(big.container), before);
}

}  // namespace
}  // namespace orvekan::testing
