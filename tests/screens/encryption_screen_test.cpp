// The encryption screen driven through its widgets and the scripted seam: output names and their
// clashes, the checks of a run in their order, signing, single and batch runs, the address-book
// pick, the settings of its boxes, and a file that `orvek decrypt` gives back unchanged.
#include <sys/stat.h>
#include <utime.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

#include "common/cp932.h"
#include "engine/container.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "screens/add_book.h"
#include "screens/encryption_checks.h"
#include "screens/file_picking_panel.h"
#include "screens/orvek1.h"
#include "screens/orvek12.h"
#include "screens/orvek_dir.h"
#include "screens/orvek_sign.h"
#include "screens/orvek_view.h"
#include "screens/orvekan_main.h"
#include "screens/progress_dialog.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

using testing::Box;
using testing::Click;
using testing::ReadFile;
using testing::TempDir;
using testing::TypeInto;
using testing::WriteFile;

// Eight characters, all within "0" to "z": the form the password check in
// TheChecksOfARunComeInTheirOrder accepts.
constexpr const char* kRecipient = "Ab3dEf9h";

class EncryptionScreenTest : public testing::WindowTest {
protected:
    // Points the encryption output folder at the temporary `out` and shows it, so every output
    // name built by the screen lands in `out`.
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        screen = forms->Orvek1.get();
        State().settings.encryptDir = out.path();
        screen->ShowEncryptDir();
    }

    // Both format boxes as given (a change runs the box's handling, as a click does).
    void Formats(bool binary, bool text) {
        screen->CheckBox1->setChecked(binary);
        screen->CheckBox2->setChecked(text);
    }
    // Chooses `path` in the open dialog.
    void Open(const std::string& path) {
        // The seam answers the next open-file dialog with this path. The path must be queued
        // before the click that opens the dialog.
        seam.fileNames.push_back(path);
        Click(screen->SpeedButton1);
    }
    // Fills the title, sender, recipient and password fields. An empty or malformed password lets
    // the checks of a run be reached one by one.
    void FillRecipient(const std::string& password = kRecipient) {
        TypeInto(screen->Edit9, QString::fromUtf8("見積書"));
        TypeInto(screen->Edit5, QString::fromUtf8("差出人"));
        TypeInto(screen->Edit6, QString::fromUtf8("宛先の人"));
        TypeInto(screen->Edit4, QString::fromStdString(password));
    }
    std::string Field(QLineEdit* e) const { return e->text().toStdString(); }
    // Fails the test unless the file reads back as a binary container. It still returns the
    // header, even if default, so callers can compare fields.
    ContainerHeader Header(const std::string& path) {
        ContainerHeader h;
        EXPECT_EQ(ReadContainerHeader(path, h), kContainerBinary) << path;
        return h;
    }

    // `in` holds the inputs and `out` is the output folder. Both are temporary folders.
    TempDir in;
    TempDir out;
    TOrvek1* screen = nullptr;
};

TEST_F(EncryptionScreenTest, OutputNamesFollowTheInputName) {
    // Eighty characters with no extension: the base is cut to its first 70.
    const std::string long80(80, 'n');
    const struct {
        std::string input;
        std::string base;
    } cases[] = {
        {"report.doc", "report"},
        {"my.docs.doc", "my.docs"},
        {long80, std::string(70, 'n')},
        {"LONGNA~1.TXT", "LONGNA1"},
        {"報告書.doc", "報告書"},
    };
    // Both formats are ticked, so each input gives both a .CRY name (Edit2) and a .TXT name
    // (Edit3).
    Formats(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        WriteFile(in / c.input, "content");
        Open(in / c.input);
        EXPECT_EQ(Field(screen->Edit1), in / c.input);
        // Only the last extension is dropped ("my.docs.doc" gives "my.docs"). The "~" is removed
        // from short names ("LONGNA~1.TXT" gives "LONGNA1").
        EXPECT_EQ(Field(screen->Edit2), out / (c.base + ".CRY"));
        EXPECT_EQ(Field(screen->Edit3), out / (c.base + ".TXT"));
        EXPECT_EQ(screen->LastBaseName(), c.base);
    }
    EXPECT_TRUE(seam.messages.empty());
    // The open dialog is asked with the screen's filter and starts in the folder of the last
    // input.
    EXPECT_EQ(seam.fileRequests.back().filter, TOrvek1::kOpenFilter);
    EXPECT_EQ(seam.fileRequests.back().directory, in.path());

    // The format boxes rebuild from the base name, which keeps its own dots.
    Open(in / "my.docs.doc");
    screen->CheckBox2->setChecked(false);
    // Unticking the text format empties its output field.
    EXPECT_EQ(Field(screen->Edit3), "");
    screen->CheckBox2->setChecked(true);
    // Ticking it again rebuilds from the kept base name "my.docs", not by splitting the input name
    // again.
    EXPECT_EQ(Field(screen->Edit3), out / "my.docs.TXT");
    // The box's state is saved as the string "True".
    EXPECT_EQ(State().settings.check5, "True");
}

TEST_F(EncryptionScreenTest, AClashIsOverwrittenOrGivenTheFirstFreeNumberedName) {
    Formats(true, false);
    WriteFile(in / "x.doc", "content");
    // Both x.CRY and x0.CRY exist, so declining the overwrite must skip x0 as well.
    WriteFile(out / "x.CRY", "older");
    WriteFile(out / "x0.CRY", "older");
    const PromptMessage overwrite = Box("出力場所に、既に 'x.CRY' が存在しています｡\n\r 上書きしますか？",
                                        "確認", PromptIcon::Question, PromptButtons::OkCancel);

    // Ok to the overwrite question keeps the clashing name.
    seam.answers = {PromptAnswer::Ok};
    Open(in / "x.doc");
    EXPECT_EQ(Field(screen->Edit2), out / "x.CRY");

    seam.ClearRecord();
    // Cancel declines the overwrite, and Ok accepts the numbered name offered next. With x0 taken,
    // the first free number is 1.
    seam.answers = {PromptAnswer::Cancel, PromptAnswer::Ok};
    Open(in / "x.doc");
    EXPECT_EQ(Field(screen->Edit2), out / "x1.CRY");
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0], overwrite);
    EXPECT_EQ(seam.messages[1].text, "出力ファイル名を 'x1.CRY' に変更しますか？");
    // The base name now carries the number, so a later format toggle rebuilds x1 names.
    EXPECT_EQ(screen->LastBaseName(), "x1");

    // Every numbered name taken: no output, no input kept, no further message.
    for (int n = 1; n <= 9; ++n) WriteFile(out / ("x" + std::to_string(n) + ".CRY"), "older");
    seam.ClearRecord();
    seam.answers = {PromptAnswer::Cancel};
    Open(in / "x.doc");
    EXPECT_EQ(seam.messages, std::vector<PromptMessage>{overwrite});
    // The input is dropped along with its output name, so a run cannot start on it.
    EXPECT_EQ(Field(screen->Edit2), "");
    EXPECT_EQ(Field(screen->Edit1), "");
}

TEST_F(EncryptionScreenTest, AnOutputThatIsTheInputItselfIsRefused) {
    // A plain text file in the output folder would be overwritten while it is read.
    Formats(false, true);
    WriteFile(out / "note.TXT", "plain text, not armour");
    Open(out / "note.TXT");
    EXPECT_EQ(seam.messages,
              std::vector<PromptMessage>{SameInputOutputMessage(out / "note.TXT")});
    EXPECT_EQ(Field(screen->Edit3), "");
    // The input is untouched, because no output was ever opened over it.
    EXPECT_EQ(ReadFile(out / "note.TXT"), "plain text, not armour");
}

TEST_F(EncryptionScreenTest, ContainersAndUnreadableFilesAreNotTakenAsInput) {
    Formats(true, false);
    WriteFile(in / "a.doc", "content");
    Open(in / "a.doc");
    FillRecipient();
    // Runs a first encryption to produce a real container to offer as input.
    RunClick(screen->SpeedButton2);
    ASSERT_TRUE(seam.messages.empty());
    const std::string container = out / "a.CRY";
    seam.ClearRecord();
    // Both opens are refused in turn, each with its own message, and neither leaves an input
    // chosen.
    Open(container);
    Open(in / "missing.doc");
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{ContainerRefusedMessage(container),
                                                         CannotOpenInputMessage(in / "missing.doc")}));
    EXPECT_EQ(seam.messages[0].text, "暗号化ファイルは暗号化できません。\r\n'" + container + "'");
    EXPECT_EQ(Field(screen->Edit1), "");
}

// Each case meets every check before its own, so the message shown names the first check that
// fails.
TEST_F(EncryptionScreenTest, TheChecksOfARunComeInTheirOrder) {
    WriteFile(in / "a.doc", "content");
    const struct {
        bool chooseFile;
        bool binary;
        const char* password;
        const char* message;
    } cases[] = {
        {false, true, kRecipient, "入力ファイルの指定がありません！"},
        {true, false, "", "出力ファイルの指定がありません！"},
        {true, true, "", "パスワードの入力がありません！"},
        {true, true, "Ab3dEf9", "パスワードは８桁を入力してください。"},
        {true, true, "Ab3d Ef!", "公開パスワードは、半角の「0」～「z」の８文字です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Formats(false, false);
        screen->Edit1->clear();
        screen->Edit2->clear();
        // Set as a chosen file leaves them (with no format ticked it would not be kept).
        if (c.chooseFile) screen->Edit1->setText(QString::fromStdString(in / "a.doc"));
        if (c.binary) screen->Edit2->setText(QString::fromStdString(out / "a.CRY"));
        FillRecipient(c.password);
        seam.ClearRecord();
        // PrepareEncryption gives an empty optional when a check fails, after showing one message.
        // These errors use the Question icon.
        EXPECT_FALSE(screen->PrepareEncryption().has_value());
        EXPECT_EQ(seam.messages,
                  std::vector<PromptMessage>{Box(c.message, "エラー", PromptIcon::Question)});
    }
}

TEST_F(EncryptionScreenTest, BothFormatsInOneRunAndTheFieldsClearAfterIt) {
    // Both formats ticked, so one run writes both a binary container and a text armour of the same
    // input.
    Formats(true, true);
    WriteFile(in / "a.doc", "content of a");
    Open(in / "a.doc");
    FillRecipient();
    RunClick(screen->SpeedButton2);
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(Header(out / "a.CRY").title, "見積書");
    ContainerHeader armour;
    EXPECT_EQ(ReadContainerHeader(out / "a.TXT", armour), kContainerText);
    // The armour carries the recipient's public password in its header, like the binary form.
    EXPECT_EQ(armour.toPublicPassword, kRecipient);
    for (QLineEdit* e : {screen->Edit1, screen->Edit2, screen->Edit3}) EXPECT_EQ(Field(e), "");
    // The input stays unless deletion was asked.
    EXPECT_EQ(ReadFile(in / "a.doc"), "content of a");
    // The wait indicator was raised during the run and every raise was matched by a lowering.
    EXPECT_GT(seam.waitCount, 0);
    EXPECT_EQ(seam.waitDepth, 0);
}

TEST_F(EncryptionScreenTest, DeletionIsLeftToThePipelineWithoutASecondQuestion) {
    Formats(true, false);
    // CheckBox6 asks for the input to be deleted after encryption.
    screen->CheckBox6->setChecked(true);
    WriteFile(in / "a.doc", "secret");
    Open(in / "a.doc");
    FillRecipient();
    RunClick(screen->SpeedButton2);
    // No confirmation question appears before deletion.
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(testing::ReadIfExists(in / "a.doc"), "<missing>");
    // The header keeps the input's name even though the input is gone.
    EXPECT_EQ(Header(out / "a.CRY").sourceName, "a.doc");
}

// An input that cannot be shredded (here a symbolic link, which shredding never follows) is
// reported, not passed over in silence; the container is made and the link's file stays.
TEST_F(EncryptionScreenTest, AnInputThatCannotBeShreddedIsReported) {
    Formats(true, false);
    screen->CheckBox6->setChecked(true);
    WriteFile(in / "target.doc", "secret");
    // a.doc is a link to target.doc. Opening it through the screen reads the target's content.
    ASSERT_EQ(symlink((in / "target.doc").c_str(), (in / "a.doc").c_str()), 0);
    Open(in / "a.doc");
    FillRecipient();
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.messages,
              std::vector<PromptMessage>{Box("ファイルを裁断できません｡\r\n'" + in / "a.doc" +
                                                 "'\r\nシンボリックリンクは裁断しません。\r\n暗号化ファイルは作成済みです。",
                                             "エラー", PromptIcon::Exclamation)});
    // Read through the link: the target's content survives.
    EXPECT_EQ(ReadFile(in / "a.doc"), "secret");
    EXPECT_EQ(Header(out / "a.CRY").sourceName, "a.doc");
}

// A file name CP932 cannot hold cannot go into the header: the message says so, not "open".
TEST_F(EncryptionScreenTest, AFileNameTheHeaderCannotHoldIsNamedAsTheCause) {
    Formats(true, false);
    // "é" has no CP932 form, so the name cannot be stored in the header.
    WriteFile(in / "café.doc", "content");
    Open(in / "café.doc");
    FillRecipient();
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.messages,
              std::vector<PromptMessage>{Box("ファイル名に、保存できない文字が含まれています。\r\n'" +
                                                 in / "café.doc" + "'",
                                             "エラー", PromptIcon::Exclamation)});
    // No container is left behind under the output name.
    EXPECT_FALSE(FileExists(out / "café.CRY"));
}

TEST_F(EncryptionScreenTest, SigningRefusedAfterTooManyTriesOrLeftOutWhenCancelled) {
    Formats(true, false);
    // CheckBox7 requires signing, so each run first opens the signing dialog.
    screen->CheckBox7->setChecked(true);
    WriteFile(in / "a.doc", "content");
    // The signing dialog left after its sixth press: no run.
    Open(in / "a.doc");
    FillRecipient();
    seam.ClearRecord();
    seam.dialogScripts.push_back([](QDialog&) {
        // Leaving with six attempts recorded counts as too many wrong signatures.
        State().signing.signAttempts = 6;
        return int(QDialog::Rejected);
    });
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"orveksign"});
    EXPECT_EQ(seam.messages,
              std::vector<PromptMessage>{Box("署名が違うため、暗号化できません。", "エラー",
                                             PromptIcon::Question)});
    EXPECT_EQ(testing::ReadIfExists(out / "a.CRY"), "<missing>");
    // The chosen input stays, so the run can be tried again.
    EXPECT_EQ(Field(screen->Edit1), in / "a.doc");

    // Cancelled at once: encrypted without a signer.
    seam.ClearRecord();
    seam.dialogScripts.push_back([](QDialog&) {
        // No attempts and no signature value: the run goes on unsigned.
        State().signing.signAttempts = 0;
        State().signing.signatureValue.clear();
        return int(QDialog::Rejected);
    });
    RunClick(screen->SpeedButton2);
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(Header(out / "a.CRY").signerPublicPassword, "");

    // Signed: the confirmed public password goes into the container.
    Open(in / "a.doc");
    // a.CRY now exists from the unsigned run, so the overwrite question needs an answer.
    seam.answers = {PromptAnswer::Ok};  // overwrite a.CRY
    seam.dialogScripts.push_back([](QDialog&) {
        State().signing.signAttempts = 1;
        State().signing.signatureValue = "Kq3tZ0aw";
        return int(QDialog::Accepted);
    });
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(Header(out / "a.CRY").signerPublicPassword, "Kq3tZ0aw");
}

TEST_F(EncryptionScreenTest, ABatchSkipsContainersAndEmptiesItsListAfterwards) {
    Formats(true, false);
    WriteFile(in / "a.doc", "a");
    WriteFile(in / "b.doc", "b");
    Open(in / "a.doc");
    FillRecipient();
    RunClick(screen->SpeedButton2);  // a.CRY, a container for the batch
    ASSERT_TRUE(seam.messages.empty());
    // Moves the container into the input folder as c.CRY. `out` then has no a.CRY, and the batch's
    // a.doc does not clash.
    std::rename((out / "a.CRY").c_str(), (in / "c.CRY").c_str());
    // gone.doc was never written, so it fails at opening.
    forms->Orvek12->Panel->AddFiles({in / "a.doc", in / "b.doc", in / "c.CRY", in / "gone.doc"});
    seam.ClearRecord();
    RunClick(screen->SpeedButton2);
    // The batch ends with its report: the files done, and each failure with its reason.
    ASSERT_FALSE(seam.messages.empty());
    EXPECT_EQ(seam.messages.back().text,
              "暗号化が終わりました。\r\n完了 2 件、失敗 2 件、未処理 0 件\r\n\r\n完了:\r\n'" + in / "a.doc" +
                  "'\r\n'" + in / "b.doc" + "'\r\n\r\n失敗:\r\n'" + in / "c.CRY" +
                  "'  暗号化ファイルは暗号化できません。\r\n'" + in / "gone.doc" +
                  "'  ファイルがオープンできません。");
    // The report is removed, leaving the per-file refusals shown during the batch in their order.
    seam.messages.pop_back();
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{ContainerRefusedMessage(in / "c.CRY"),
                                                         CannotOpenInputMessage(in / "gone.doc")}));
    EXPECT_EQ(Header(out / "a.CRY").sourceName, "a.doc");
    EXPECT_EQ(Header(out / "b.CRY").sourceName, "b.doc");
    // Failed entries are not kept either: the list is empty after a batch that ran to its end.
    EXPECT_EQ(forms->Orvek12->Panel->Count(), 0);
    for (QLineEdit* e : {screen->Edit1, screen->Edit2, screen->Edit3}) EXPECT_EQ(Field(e), "");
}

TEST_F(EncryptionScreenTest, ABatchOverwriteQuestionAnswersForTheRestOrStopsTheBatch) {
    Formats(true, false);
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    std::vector<std::string> inputs;
    for (const std::string& n : names) {
        WriteFile(in / (n + ".doc"), n);
        inputs.push_back(in / (n + ".doc"));
    }
    FillRecipient();
    auto oldOutputs = [&] {
        for (const std::string& n : names) WriteFile(out / (n + ".CRY"), "old");
    };
    // An output counts as encrypted once its content is no longer the placeholder "old".
    auto encrypted = [&](const std::string& n) { return testing::ReadIfExists(out / (n + ".CRY")) != "old"; };

    // "以降すべてOK" at the second file: the third and fourth are overwritten without asking.
    oldOutputs();
    forms->Orvek12->Panel->AddFiles(inputs);
    // One scripted reply per clash question. The first is a plain Ok. The second picks an extra
    // button by its index in extraButtons: 0 is "以降すべてOK".
    seam.choices = {Choice{PromptAnswer::Ok, -1}, Choice{PromptAnswer::Cancel, 0}};
    RunClick(screen->SpeedButton2);
    ASSERT_EQ(seam.choiceQuestions.size(), 2u);
    EXPECT_EQ(seam.choiceQuestions[0].message.text, "出力場所に、既に 'a.CRY' が存在しています｡\n\r 上書きしますか？");
    // The detail shows the file's place in the batch, "1 / 4" then "2 / 4". No third question is
    // asked.
    EXPECT_EQ(seam.choiceQuestions[0].detail, "1 / 4");
    EXPECT_EQ(seam.choiceQuestions[1].detail, "2 / 4");
    EXPECT_EQ(seam.choiceQuestions[0].extraButtons, (std::vector<std::string>{"以降すべてOK", "中止"}));
    for (const std::string& n : names) EXPECT_TRUE(encrypted(n)) << n;
    EXPECT_EQ(forms->Orvek12->Panel->Count(), 0);

    // "中止" at the second file: the first is done, the second and the rest stay listed.
    oldOutputs();
    seam.ClearRecord();
    forms->Orvek12->Panel->AddFiles(inputs);
    // Index 1 is "中止", the second extra button.
    seam.choices = {Choice{PromptAnswer::Ok, -1}, Choice{PromptAnswer::Cancel, 1}};
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.choiceQuestions.size(), 2u);
    EXPECT_TRUE(encrypted("a"));
    for (const char* n : {"b", "c", "d"}) EXPECT_FALSE(encrypted(n)) << n;
    // The stopped file and those after it remain listed, in their order, for a later run.
    EXPECT_EQ(forms->Orvek12->Panel->Entries(), (std::vector<std::string>{inputs.begin() + 1, inputs.end()}));
    // The two questions, no refusal, then the closing report of the stopped batch.
    ASSERT_EQ(seam.messages.size(), 3u);
    EXPECT_EQ(seam.messages[2].text.rfind("暗号化を中止しました。", 0), 0u) << seam.messages[2].text;
}

TEST_F(EncryptionScreenTest, ABatchNeverWritesOverItsOwnOutputs) {
    // One name in two folders and the same base with another extension: all three come to
    // memo.CRY. With deletion ticked, an overwritten container would leave nothing.
    const std::string privatePassword = "hidamari";
    Formats(true, false);
    screen->CheckBox6->setChecked(true);
    mkdir((in / "a").c_str(), 0700);
    mkdir((in / "b").c_str(), 0700);
    for (const char* name : {"a/memo.txt", "b/memo.txt", "a/memo.doc"}) WriteFile(in / name, "content of " + in / name);
    // The recipient's public password is derived from the private one, so the outputs can be
    // decrypted below.
    FillRecipient(DerivePassword(0, privatePassword));
    forms->Orvek12->Panel->AddFiles({in / "a/memo.txt", in / "b/memo.txt", in / "a/memo.doc"});
    // In the list's order.
    const std::vector<std::string> entries = forms->Orvek12->Panel->Entries();
    ASSERT_EQ(entries.size(), 3u);
    RunClick(screen->SpeedButton2);
    // Builds the notice the batch shows when a name it already produced would be reused.
    const auto told = [](const char* numbered) {
        return Box(std::string("'memo.CRY' はこの処理で作成したファイルのため、出力ファイル名を '") + numbered +
                       "' に変更しました。",
                   "確認", PromptIcon::Information);
    };
    // The batch's closing report comes last.
    ASSERT_FALSE(seam.messages.empty());
    EXPECT_EQ(seam.messages.back().text.rfind("暗号化が終わりました。\r\n完了 3 件、失敗 0 件、未処理 0 件", 0), 0u);
    seam.messages.pop_back();
    // The second memo.CRY becomes memo0.CRY and the third memo1.CRY, each announced with an
    // Information notice instead of an overwrite question.
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{told("memo0.CRY"), told("memo1.CRY")}));
    const char* containers[] = {"memo.CRY", "memo0.CRY", "memo1.CRY"};
    // entries[i] and containers[i] pair up because outputs are numbered in list order.
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(containers[i]);
        EXPECT_EQ(testing::ReadIfExists(entries[i]), "<missing>");  // shredded after its output
        ContainerSummary summary;
        ASSERT_EQ(ProbeContainer(out / containers[i], summary), ProbeStatus::kOk);
        int failures = 0;
        // Each container is decrypted to the same `plain` file. Its content shows which input the
        // container came from.
        const DecryptionRun run = RunDecryption({ProgramDir(), {}}, summary, failures, out / containers[i],
                                                out / "plain", privatePassword);
        ASSERT_TRUE(run.Decrypted());
        EXPECT_EQ(ReadFile(out / "plain"), "content of " + entries[i]);
    }
}

TEST_F(EncryptionScreenTest, ClosingDuringABatchFinishesTheCurrentFileThenCloses) {
    Formats(true, false);
    for (const char* name : {"a.doc", "b.doc", "c.doc"}) WriteFile(in / name, name);
    FillRecipient();
    forms->Orvek12->Panel->AddFiles({in / "a.doc", in / "b.doc", in / "c.doc"});
    screen->show();
    // Runs inside the first file's run, while the window keeps handling events.
    bool runningAtClose = false;
    bool visibleAfterClose = false;
    // The zero-delay timer fires once the event loop turns inside the first file's run.
    QTimer::singleShot(0, screen, [&] {
        runningAtClose = screen->Running();
        screen->close();
        visibleAfterClose = screen->isVisible();
        // A second start meanwhile is refused.
        screen->SpeedButton2Click();
    });
    screen->SpeedButton2Click();
    // Waits until the closing batch has finished before checking the result.
    WaitForRuns();
    EXPECT_TRUE(runningAtClose);
    // Right after close() the window is still shown: it closes only after the current file is
    // done.
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(Header(out / "a.CRY").sourceName, "a.doc");
    // b.doc was never started, so no b.CRY exists.
    EXPECT_EQ(testing::ReadIfExists(out / "b.CRY"), "<missing>");
    // Only the finished file leaves the list.
    EXPECT_EQ(forms->Orvek12->Panel->Entries(), (std::vector<std::string>{in / "b.doc", in / "c.doc"}));
    // The second start was told that a run goes on; the report names the files left alone.
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0], RunGoingOnMessage());
    EXPECT_EQ(seam.messages[1].text.rfind("暗号化を中止しました。\r\n完了 1 件、失敗 0 件、未処理 2 件", 0), 0u)
        << seam.messages[1].text;
    EXPECT_FALSE(screen->Progress->isVisible());
}

TEST_F(EncryptionScreenTest, ABatchWithoutPasswordReportsOncePerPlainFile) {
    Formats(true, false);
    WriteFile(in / "a.doc", "a");
    WriteFile(in / "b.doc", "b");
    // No password: each plain file fails the password check in turn.
    FillRecipient("");
    forms->Orvek12->Panel->AddFiles({in / "a.doc", in / "b.doc"});
    RunClick(screen->SpeedButton2);
    const PromptMessage noPassword = Box("パスワードの入力がありません！", "エラー", PromptIcon::Question);
    // One error per file plus the closing report.
    ASSERT_EQ(seam.messages.size(), 3u);
    EXPECT_EQ(seam.messages.back().text.rfind("暗号化が終わりました。\r\n完了 0 件、失敗 2 件、未処理 0 件", 0), 0u);
    seam.messages.pop_back();
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{noPassword, noPassword}));
    // The failed files are not kept in the list.
    EXPECT_EQ(forms->Orvek12->Panel->Count(), 0);
}

TEST_F(EncryptionScreenTest, TheAddressBookPickReturnsAtEveryActivation) {
    Click(screen->Button1);
    // The pick counter rises once per Button1 click, and the address book is shown.
    EXPECT_EQ(State().addressBook.addressBookPicks, 1);
    EXPECT_TRUE(forms->AddBook->isVisible());
    // What a double click in the address book leaves behind.
    State().addressBook.pickedName = "佐藤 花子";
    State().addressBook.pickedPublicPassword = "Zy8xWv7u";
    State().addressBook.pickedMailAddress = "hanako@example.jp";
    // Activation copies the picked name and public password into the recipient fields.
    screen->FormActivate();
    EXPECT_EQ(Field(screen->Edit6), "佐藤 花子");
    TypeInto(screen->Edit6, "other");
    TypeInto(screen->Edit4, "Mn5pQr2s");
    // Activating again replaces text typed since, so the pick is applied anew at every activation.
    screen->FormActivate();
    EXPECT_EQ(Field(screen->Edit6), "佐藤 花子");
    EXPECT_EQ(Field(screen->Edit4), "Zy8xWv7u");

    // Closing keeps the recipient only while "宛先を保存" is ticked.
    screen->CheckBox3->setChecked(true);
    screen->close();
    EXPECT_EQ(State().settings.recipientName, "佐藤 花子");
    EXPECT_EQ(State().settings.recipientPublicPassword, "Zy8xWv7u");
    EXPECT_EQ(State().settings.recipientMailAddress, "hanako@example.jp");
    // Closing the screen also hides the address book.
    EXPECT_FALSE(forms->AddBook->isVisible());
    screen->CheckBox3->setChecked(false);
    screen->close();
    EXPECT_EQ(State().settings.recipientName, "");
    // With CheckBox3 off the name is cleared, while the mail address keeps its earlier saved
    // value.
    EXPECT_EQ(State().settings.recipientMailAddress, "hanako@example.jp");
}

TEST_F(EncryptionScreenTest, TheProgramsEndKeepsTheSenderOfAnOpenScreen) {
    // CheckBox4 keeps the sender's name, and it is written out when the program ends.
    screen->CheckBox4->setChecked(true);
    screen->show();
    TypeInto(screen->Edit5, QString::fromUtf8("差出人"));
    // Closing the launcher closes the open screen and writes orvekan.ini.
    forms->Orvekan->close();
    EXPECT_FALSE(screen->isVisible());
    const std::string file = Cp932ToUtf8(ReadFile(ProgramDir() + "orvekan.ini")).value_or("");
    EXPECT_NE(file.find("\r\n発信者=差出人\r\n"), std::string::npos) << file;
}

TEST_F(EncryptionScreenTest, BoxesFollowTheSettingsAndCompressionNeedsTheArchiver) {
    Settings& s = State().settings;
    s.check1 = "True";
    s.check4 = "True";
    // Lowercase "true" does not tick the box, so CheckBox2 stays unticked.
    s.check5 = "true";  // only "True" counts
    s.check10 = "True";
    s.senderName = "差出人";
    // Cleared so the constructor's own change to the settings can be seen.
    s.settingsDirty = 0;
    // Without an archiver, compression (CheckBox8) is unticked and disabled, and its saved setting
    // check10 is forced to "False", marking the settings changed.
    State().startup.archiverAvailable = 0;
    TOrvek1 fresh(*forms);
    EXPECT_TRUE(fresh.CheckBox4->isChecked());
    EXPECT_TRUE(fresh.CheckBox1->isChecked());
    EXPECT_FALSE(fresh.CheckBox2->isChecked());
    EXPECT_EQ(fresh.Edit5->text().toStdString(), "差出人");
    EXPECT_FALSE(fresh.CheckBox8->isChecked());
    EXPECT_FALSE(fresh.CheckBox8->isEnabled());
    EXPECT_EQ(s.check10, "False");
    EXPECT_EQ(s.settingsDirty, 1);

    State().startup.archiverAvailable = 1;
    TOrvek1 withArchiver(*forms);
    EXPECT_TRUE(withArchiver.CheckBox8->isEnabled());
    // With the archiver present the box is enabled but starts unticked.
    EXPECT_FALSE(withArchiver.CheckBox8->isChecked());
}

TEST_F(EncryptionScreenTest, ANewOutputLocationRebuildsTheOutputs) {
    Formats(true, true);
    WriteFile(in / "a.doc", "a");
    Open(in / "a.doc");
    TempDir other;
    seam.dialogScripts.push_back([&](QDialog& d) {
        // The browse dialog returns Accepted with another folder set.
        static_cast<Torvekdir&>(d).SetDirectory(other.path());
        return int(QDialog::Accepted);
    });
    screen->A1Click();
    EXPECT_EQ(Field(screen->Edit8), other.path());
    EXPECT_EQ(State().settings.encryptDir, other.path());
    // Both output names move to the new folder and keep the base name "a".
    EXPECT_EQ(Field(screen->Edit2), other / "a.CRY");
    EXPECT_EQ(Field(screen->Edit3), other / "a.TXT");
}

// F1 on a highlighted menu item: "開く" and "目次" have topics of their own, the other items
// the window's.
TEST_F(EncryptionScreenTest, F1OnAMenuItemAsksForThatItemsTopic) {
    screen->show();
    // R1 and KA1 both expect 130, the same context the help button SpeedButton3 asks for in the
    // next test.
    const std::pair<QAction*, int> cases[] = {
        {screen->O1, 110}, {screen->KC1, 120}, {screen->R1, 130}, {screen->KA1, 130}};
    for (const auto& [item, context] : cases) {
        SCOPED_TRACE(item->objectName().toStdString());
        seam.ClearRecord();
        auto* menu = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(menu, nullptr);
        // The menu is popped up and the item highlighted before F1, so the key reaches an active
        // item.
        menu->popup(screen->mapToGlobal(QPoint(0, 0)));
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_F1);
        EXPECT_EQ(seam.helpCalls,
                  (std::vector<ScriptedUiSeam::HelpCall>{{HelpCommand::Context, context}}));
        // Asking for help closes the menu.
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST_F(EncryptionScreenTest, ToolsMenusAndTheViewerInItsListForm) {
    EXPECT_EQ(screen->windowTitle().toStdString(), "暗号化");
    const std::pair<QToolButton*, const char*> hints[] = {
        {screen->SpeedButton1, "ﾌｧｲﾙを開く"}, {screen->SpeedButton4, "一括選択"},
        {screen->SpeedButton2, "暗号化実行"}, {screen->SpeedButton3, "ヘルプ"},
        {screen->SpeedButton5, "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ"},
    };
    for (const auto& [button, hint] : hints) EXPECT_EQ(button->toolTip().toStdString(), hint);
    Click(screen->SpeedButton3);
    screen->KC1Click();
    // The help button asks for the window's topic, and KC1 asks for the contents.
    EXPECT_EQ(seam.helpCalls,
              (std::vector<ScriptedUiSeam::HelpCall>{{HelpCommand::Context, 130},
                                                     {HelpCommand::Contents, 0}}));
    State().viewer.viewerPickMode = 1;
    Click(screen->SpeedButton5);
    // The viewer button resets viewerPickMode to 0 and opens the viewer filtered to containers.
    EXPECT_EQ(State().viewer.viewerPickMode, 0);
    EXPECT_TRUE(forms->OrvekView->isVisible());
    EXPECT_EQ(forms->OrvekView->FilterComboBox1->currentData().toString(), "*.cry");
    Click(screen->SpeedButton4);
    EXPECT_TRUE(forms->Orvek12->isVisible());
    // Closing the encryption screen also hides the viewer and the batch window it opened.
    screen->close();
    EXPECT_FALSE(forms->OrvekView->isVisible());
    EXPECT_FALSE(forms->Orvek12->isVisible());
}

TEST_F(EncryptionScreenTest, AFileEncryptedHereDecryptsWithTheCommandLineTool) {
    const std::string privatePassword = "hidamari";
    const std::string recipient = DerivePassword(0, privatePassword);
    // 70000 random bytes from seed 7, large enough to pass through the cipher in more than one
    // piece.
    const std::string original = testing::RandomBytes(70000, 7);
    const std::string input = in / "見積書 2026.xls";
    WriteFile(input, original);
    struct utimbuf times {1700000000, 1700000000};  // an even second: DOS times count in twos
    ASSERT_EQ(utime(input.c_str(), &times), 0);

    Formats(true, true);
    Open(input);
    FillRecipient(recipient);
    RunClick(screen->SpeedButton2);
    ASSERT_TRUE(seam.messages.empty());

    TempDir restored;
    WriteFile(in / "password", privatePassword + "\n");
    for (const char* container : {"見積書 2026.CRY", "見積書 2026.TXT"}) {
        SCOPED_TRACE(container);
        // Paths are single-quoted because they hold a space and non-ASCII characters. The tool's
        // output is discarded, and only its exit status is checked.
        const std::string command = std::string("'") + ORVEK_BINARY + "' decrypt -y --password-file '" +
                                    (in / "password") + "' -o '" + restored.path() + "' '" +
                                    (out / container) + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string decrypted = restored / "見積書 2026.xls";
        EXPECT_EQ(ReadFile(decrypted), original);
        struct stat st {};
        ASSERT_EQ(stat(decrypted.c_str(), &st), 0);
        // The input's modification time comes back from both forms.
        EXPECT_EQ(st.st_mtime, 1700000000);
        // Removed so the second container restores to a clean folder.
        std::remove(decrypted.c_str());
    }
}


// A file large enough that its packing is under way when the event loop first turns.
std::string SlowToPack() { return testing::RandomBytes(24u * 1024 * 1024, 21); }

TEST_F(EncryptionScreenTest, CancelStopsTheBatchKeepsEveryInputAndReportsTheFilesLeft) {
    Formats(true, true);
    // Compression on, so the first file is still being packed when the timer fires.
    screen->CheckBox8->setChecked(true);
    const std::string big = SlowToPack();
    WriteFile(in / "a.doc", big);
    for (const char* name : {"b.doc", "c.doc"}) WriteFile(in / name, name);
    // d.doc is added only from the timer, during the run.
    WriteFile(in / "d.doc", "added while the run went on");
    FillRecipient();
    forms->Orvek12->Panel->AddFiles({in / "a.doc", in / "b.doc", in / "c.doc"});
    screen->show();
    bool buttonShown = false;
    QTimer::singleShot(0, screen, [&] {
        // A file dropped on the batch list meanwhile, then キャンセル, confirmed.
        forms->Orvek12->Panel->AddFiles({in / "d.doc"});
        // The cancel control is shown and enabled while the run is under way.
        buttonShown = screen->Progress->isVisible() && screen->Progress->CancelButton->isEnabled();
        // Yes answers the "処理を中止しますか？" confirmation the click brings up.
        seam.answers.push_back(PromptAnswer::Yes);
        Click(screen->Progress->CancelButton);
    });
    RunClick(screen->SpeedButton2);
    EXPECT_TRUE(buttonShown);
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0].text.rfind("処理を中止しますか？", 0), 0u);
    EXPECT_EQ(seam.messages[0].buttons, PromptButtons::YesNo);
    // Cancelled before any file finished: three left, none done or failed, and the report says the
    // inputs are unchanged.
    EXPECT_EQ(seam.messages[1].text,
              "暗号化を中止しました。\r\n完了 0 件、失敗 0 件、未処理 3 件\r\n\r\n"
              "未処理 (入力ファイルはそのままです):\r\n'" + in / "a.doc" + "'\r\n'" + in / "b.doc" +
                  "'\r\n'" + in / "c.doc" + "'");
    // Nothing written, nothing staged; the inputs as they were, all still in the list with the
    // file added during the run.
    EXPECT_TRUE(testing::FolderNames(out.path()).empty());
    EXPECT_EQ(ReadFile(in / "a.doc"), big);
    EXPECT_EQ(forms->Orvek12->Panel->Entries(),
              (std::vector<std::string>{in / "a.doc", in / "b.doc", in / "c.doc", in / "d.doc"}));
    EXPECT_FALSE(screen->Progress->isVisible());
    EXPECT_FALSE(screen->Running());
}

// Stopped while the cipher writes an uncompressed container: the staged part goes, nothing
// appears under the output's name, and the input is as it was.
TEST_F(EncryptionScreenTest, CancelWhileTheCipherRunsLeavesNoPartOrOutputAndTheInputWhole) {
    Formats(true, false);
    // Compression off, so the cancel lands while the cipher writes the container itself.
    screen->CheckBox8->setChecked(false);
    const std::string big = testing::RandomBytes(32u * 1024 * 1024, 23);
    WriteFile(in / "a.doc", big);
    Open(in / "a.doc");
    FillRecipient();
    screen->show();
    // The writes wait, a quarter of the way through, until キャンセル has been pressed.
    testing::WriteGate gate(8u * 1024 * 1024);
    const ScopedFileSystemCalls gated(gate);
    int stoppedAt = 0;
    // Clicks cancel once progress appears, confirms it, and records the progress seen in
    // stoppedAt.
    testing::CancelOnceUnderWay(screen->Progress, seam, gate, stoppedAt);
    RunClick(screen->SpeedButton2);
    ASSERT_GT(stoppedAt, 0) << "the run showed no progress before its end";
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0].text.rfind("処理を中止しますか？", 0), 0u);
    EXPECT_EQ(seam.messages[1].text.rfind("暗号化を中止しました。", 0), 0u) << seam.messages[1].text;
    // No staged part remains in the output folder.
    EXPECT_TRUE(testing::StagedFiles(out.path()).empty());
    EXPECT_EQ(testing::ReadIfExists(out / "a.CRY"), "<missing>");
    EXPECT_TRUE(testing::FolderNames(out.path()).empty());
    EXPECT_EQ(ReadFile(in / "a.doc"), big);
    EXPECT_FALSE(screen->Running());
}

TEST_F(EncryptionScreenTest, ClosingTheLauncherDuringARunAsksThenStopsTheRun) {
    Formats(true, false);
    screen->CheckBox8->setChecked(true);
    WriteFile(in / "a.doc", SlowToPack());
    FillRecipient();
    screen->show();
    forms->Orvekan->show();
    bool closedLauncher = true;
    bool closedAtFirst = true;
    bool runningAfterClose = false;
    bool ended = false;
    // LauncherClosed marks the moment the launcher really finished closing.
    QObject::connect(forms->Orvekan.get(), &TOrvekan::LauncherClosed, [&] { ended = true; });
    QTimer::singleShot(0, screen, [&] {
        // "No" keeps the program and its run; "Yes" stops the run and closes.
        seam.answers.push_back(PromptAnswer::No);
        // "No" refuses the close, and close() returns false.
        closedAtFirst = forms->Orvekan->close();
        // The launcher waits for the stopped run before it closes.
        seam.answers.push_back(PromptAnswer::Yes);
        // "Yes" stops the run, but close() still returns false because the launcher closes only
        // after the run has ended.
        closedLauncher = forms->Orvekan->close();
        runningAfterClose = screen->Running() && forms->Orvekan->isVisible();
    });
    Open(in / "a.doc");
    RunClick(screen->SpeedButton2);
    EXPECT_FALSE(closedAtFirst);
    EXPECT_FALSE(closedLauncher);
    EXPECT_TRUE(runningAfterClose);
    // The launcher finished closing once the stopped run was over.
    EXPECT_TRUE(ended);
    EXPECT_FALSE(forms->Orvekan->isVisible());
    ASSERT_GE(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0].text, "処理を実行中です。処理を中止して終了しますか？");
    EXPECT_EQ(seam.messages[1].text, seam.messages[0].text);
    EXPECT_TRUE(testing::FolderNames(out.path()).empty());
    EXPECT_TRUE(FileExists(in / "a.doc"));
    // The encryption screen closed with the launcher once its run had stopped.
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(screen->Running());
}


TEST_F(EncryptionScreenTest, AnAddressBookPickDuringABatchWaitsUntilTheBatchEnds) {
    Formats(true, false);
    screen->CheckBox8->setChecked(true);
    // Four MiB compressed keeps the first file busy when the timer fires.
    WriteFile(in / "a.doc", testing::RandomBytes(4u * 1024 * 1024, 22));
    WriteFile(in / "b.doc", "b");
    FillRecipient();
    forms->Orvek12->Panel->AddFiles({in / "a.doc", in / "b.doc"});
    screen->show();
    QTimer::singleShot(0, screen, [&] {
        // A pick arriving mid-batch, applied by an activation during the run.
        State().addressBook.pickedName = "別の人";
        State().addressBook.pickedPublicPassword = "Zy8xWv7u";
        screen->FormActivate();
    });
    RunClick(screen->SpeedButton2);
    for (const char* name : {"a.CRY", "b.CRY"}) {
        // Both outputs carry the recipient from before the batch, so the pick did not change the
        // batch's recipient partway.
        EXPECT_EQ(Header(out / name).toName, "宛先の人") << name;
        EXPECT_EQ(Header(out / name).toPublicPassword, kRecipient) << name;
    }
    // After the batch, activation applies the pick that was held back.
    screen->FormActivate();
    EXPECT_EQ(Field(screen->Edit6), "別の人");
}

}  // namespace
}  // namespace orvekan
