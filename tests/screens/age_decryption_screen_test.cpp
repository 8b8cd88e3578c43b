// The decryption screen with age files: files made by the age command open with the person's
// identity or the passphrase asked for in a dialog; each failure says what happened and leaves
// no output; a batch mixes containers and age files.
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "common/file_name.h"
#include "engine/age_pipelines.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "screens/age_passphrase_query.h"
#include "screens/file_picking_panel.h"
#include "screens/orvek2.h"
#include "screens/orvek22.h"
#include "screens/progress_dialog.h"
#include "store/age_identity_store.h"
#include "support/age_command.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

constexpr const char* kPrivate = "hidamari";

class AgeDecryptionScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        State().startup.ownPublicPassword = DerivePassword(0, kPrivate);
        ASSERT_EQ(CreateOwnAgeIdentity(ProgramDir(), identity), IdentityStoreStatus::kOk);
        outDir = State().settings.decryptDir;
        ::mkdir((dir / "src").c_str(), 0700);
        seam.ClearRecord();
    }

    TOrvek2& Screen() { return *forms->Orvek2; }
    FilePickingPanel& Batch() { return *forms->Orvek22->Panel; }

    // Seals `content` as `name` with our engine: for `to` (the own identity when empty), or
    // with `passphrase`.
    std::string Seal(const std::string& name, const std::string& content,
                     const std::optional<AgeIdentity>& to = std::nullopt, bool armour = false,
                     const std::string& passphrase = "") {
        WriteFile(dir / ("src/" + name), content);
        AgeEncryptFileRequest request;
        request.inputPath = dir / ("src/" + name);
        request.outputPath = dir / (name + ".age");
        request.encryption.armour = armour;
        if (passphrase.empty()) {
            request.encryption.recipients = {(to ? *to : identity).recipient()};
        } else {
            request.encryption.passphrase = passphrase;
            request.encryption.workFactor = 10;
        }
        EXPECT_EQ(EncryptAgeFile({ProgramDir(), {}}, request), AgeStatus::kOk);
        return request.outputPath;
    }
    // A legacy container for the owner of kPrivate.
    std::string Container(const std::string& name, const std::string& content) {
        WriteFile(dir / ("src/" + name), content);
        const std::string container = dir / (name + ".cry");
        EXPECT_EQ(EncryptFile({ProgramDir(), {}}, {.inputPath = dir / ("src/" + name),
                                                   .binaryPath = container,
                                                   .toPublicPassword = DerivePassword(0, kPrivate)}),
                  EncryptStatus::kOk);
        return container;
    }
    // The passphrase dialog's next showing: checks it, types `passphrase` and presses OK, or
    // cancels it when `passphrase` is empty.
    void AnswerPassphrase(const std::string& passphrase, const std::string& expectedFile = "") {
        seam.dialogScripts.push_back([passphrase, expectedFile](QDialog& dialog) {
            auto& query = dynamic_cast<TAgePassphraseQuery&>(dialog);
            EXPECT_FALSE(query.OKBtn->isEnabled()) << "OK before anything was typed";
            EXPECT_EQ(query.Edit1->echoMode(), QLineEdit::Password);
            if (!expectedFile.empty()) {
                EXPECT_EQ(query.Label2->text().toStdString(), "'" + expectedFile + "'");
            }
            if (passphrase.empty()) {
                Click(query.CancelBtn);
            } else {
                TypeInto(query.Edit1, QString::fromStdString(passphrase));
                Click(query.OKBtn);
            }
            return dialog.result();
        });
    }
    void Open(const std::string& path) {
        seam.fileNames.push_back(path);
        Click(Screen().SpeedButton1);
    }
    void Run(const std::string& password = "") {
        Screen().Edit4->setText(QString::fromStdString(password));
        RunClick(Screen().SpeedButton2);
    }
    std::string Text(QLineEdit* e) { return e->text().toStdString(); }

    AgeIdentity identity;
    std::string outDir;
};

TEST_F(AgeDecryptionScreenTest, FilesFromTheAgeCommandOpenWithTheOwnIdentityOrTheirPassphrase) {
    if (FindAge().empty()) GTEST_SKIP() << "the age command is not installed (Debian package 'age')";
    const std::string plain = RandomBytes(200000, 5);
    WriteFile(dir / "src/議事録.doc", plain);
    const std::string recipient = EncodeAgeRecipient(identity.recipient());
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* passphrase;  // typed into the dialog; empty: opened with the identity
        const char* title;
        const char* recipients;
    } cases[] = {
        {"binary", {"-r", recipient}, "", "age形式のファイル", "age の鍵 1件"},
        {"armour", {"-a", "-r", recipient, "-r", EncodeAgeRecipient(AgeIdentity::Generate().recipient())},
         "", "age形式のファイル (テキスト)", "age の鍵 2件"},
        {"passphrase", {"-p"}, "つくえ の うえ", "age形式のファイル", "パスフレーズで暗号化"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sealed = dir / "議事録.doc.age";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", sealed, dir / "src/議事録.doc"});
        ASSERT_EQ(RunAge(args, c.passphrase), 0);
        Open(sealed);
        EXPECT_EQ(Text(Screen().Edit2), outDir + "議事録.doc");
        EXPECT_EQ(Text(Screen().Edit3), c.title);
        EXPECT_EQ(Text(Screen().Edit6), c.recipients);
        if (*c.passphrase) AnswerPassphrase(c.passphrase, "議事録.doc.age");
        Run();  // no private password: an age file does not take one
        EXPECT_TRUE(seam.messages.empty()) << seam.messages.front().text;
        EXPECT_EQ(seam.modalDialogs.size(), *c.passphrase ? 1u : 0u);
        EXPECT_TRUE(ReadIfExists(outDir + "議事録.doc") == plain);
        EXPECT_TRUE(Text(Screen().Edit1).empty()) << "the screen is cleared after a decryption";
        ::unlink((outDir + "議事録.doc").c_str());
        ::unlink(sealed.c_str());
        seam.ClearRecord();
    }
}

// Every way a run fails has its own message naming the file, and leaves neither an output nor a
// staged file behind; the age file stays as it was.
TEST_F(AgeDecryptionScreenTest, EachFailureSaysWhatHappenedAndLeavesNoOutput) {
    const std::string content = RandomBytes(300000, 8);  // five chunks
    const std::string good = Seal("good.bin", content);
    std::string bytes = ReadFile(good);
    std::string payload = bytes;
    payload[payload.size() - 40] ^= 0x01;  // inside the last chunk: four chunks authenticate first
    WriteFile(dir / "payload.bin.age", payload);
    std::string mac = bytes;
    const size_t macAt = mac.find("\n--- ") + 5;
    mac[macAt] = mac[macAt] == 'A' ? 'B' : 'A';
    WriteFile(dir / "mac.bin.age", mac);
    const std::string foreign = Seal("foreign.bin", content, AgeIdentity::Generate());
    const std::string guessed = Seal("guessed.bin", content, std::nullopt, true, "the right one");
    const struct {
        std::string file;
        const char* passphrase;  // for the dialog; empty: none is asked
        std::string text;
        PromptIcon icon;
    } cases[] = {
        {foreign, "", "このファイルはあなたの age の鍵 (identity) 宛てではありません。復号化できません。",
         PromptIcon::Exclamation},
        {guessed, "a wrong one", "パスフレーズが違います。", PromptIcon::Question},
        {dir / "mac.bin.age", "",
         "age 形式のファイルのヘッダーが改ざんされているか壊れています。復号化したファイルは作りませんでした。",
         PromptIcon::Exclamation},
        {dir / "payload.bin.age", "",
         "age 形式のファイルの本文が改ざんされているか壊れています。復号化したファイルは作りませんでした。",
         PromptIcon::Exclamation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string before = ReadFile(c.file);
        Open(c.file);
        const std::string output = Text(Screen().Edit2);
        EXPECT_EQ(output, outDir + std::string(PathName(c.file)).substr(0, PathName(c.file).size() - 4));
        if (*c.passphrase) AnswerPassphrase(c.passphrase);
        Run();
        EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{Box(c.text + "\r\n'" + c.file + "'", "エラー", c.icon)}));
        EXPECT_TRUE(FolderNames(outDir).empty()) << FolderNames(outDir).front();
        EXPECT_TRUE(ReadFile(c.file) == before);
        EXPECT_EQ(Text(Screen().Edit1), c.file) << "a failed file stays on the screen";
        seam.ClearRecord();
    }
    // A passphrase dialog cancelled runs nothing and says nothing.
    Open(guessed);
    AnswerPassphrase("");
    Run();
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"AgePassphraseQuery"});
    EXPECT_TRUE(FolderNames(outDir).empty());
}

TEST_F(AgeDecryptionScreenTest, FilesThatCannotBeReadOrOpenedAreRefusedWithTheirReason) {
    const std::string sealed = Seal("memo.txt", "memo");
    std::string header = ReadFile(sealed);
    header.insert(header.find('\n') + 1, "-> X25519\n");  // a stanza without its arguments
    WriteFile(dir / "header.age", header);
    WriteFile(dir / "armour.age", "-----BEGIN AGE ENCRYPTED FILE-----\r\nnot*base64\r\n");
    Open(dir / "header.age");
    Open(dir / "armour.age");
    EXPECT_EQ(seam.messages,
              (std::vector<PromptMessage>{
                  Box("age 形式のファイルのヘッダーが壊れています。復号化できません。\r\n'" + dir / "header.age" + "'",
                      "エラー", PromptIcon::Exclamation),
                  Box("age 形式のテキストが壊れています。復号化できません。\r\n'" + dir / "armour.age" + "'",
                      "エラー", PromptIcon::Exclamation)}));
    EXPECT_TRUE(Text(Screen().Edit1).empty());
    seam.ClearRecord();

    // Without a stored identity the person is told where to make one.
    Open(sealed);
    ASSERT_EQ(::unlink(AgeIdentityPath(ProgramDir()).c_str()), 0);
    Run();
    EXPECT_EQ(seam.messages,
              (std::vector<PromptMessage>{Box("age の鍵 (identity) がありません。設定で鍵を作成するか読み込んでから復号化してください。\r\n'" +
                                                  sealed + "'",
                                              "エラー", PromptIcon::Exclamation)}));
    EXPECT_TRUE(FolderNames(outDir).empty());
}

// "復号化後に削除する" shreds an age file only after it opened, as it does a container.
TEST_F(AgeDecryptionScreenTest, DeletionAfterTheRunTakesOnlyAFileThatOpened) {
    const std::string mine = Seal("d.txt", "delete me");
    const std::string foreign = Seal("e.txt", "keep me", AgeIdentity::Generate());
    Screen().CheckBox6->setChecked(true);
    Open(mine);
    seam.answers.push_back(PromptAnswer::Yes);
    Run();
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{Box("ファイルを裁断します｡よろしいですか？\r\n'" + mine + "'",
                                                             "確認", PromptIcon::Question, PromptButtons::YesNo)}));
    EXPECT_FALSE(Exists(mine));
    EXPECT_EQ(ReadIfExists(outDir + "d.txt"), "delete me");
    seam.ClearRecord();
    Open(foreign);
    Run();
    ASSERT_EQ(seam.messages.size(), 1u) << "no shredding question after a failure";
    EXPECT_EQ(seam.messages[0].caption, "エラー");
    EXPECT_TRUE(Exists(foreign));
}

// One batch of containers and age files: each opens its own way, the private password serves
// the containers only, and a file for another identity fails alone.
TEST_F(AgeDecryptionScreenTest, ABatchMixesContainersAndAgeFiles) {
    const std::string container = Container("a.txt", "container a");
    const std::string mine = Seal("b.txt", "age b", std::nullopt, true);
    const std::string locked = Seal("c.txt", "age c", std::nullopt, false, "open sesame");
    const std::string foreign = Seal("d.txt", "age d", AgeIdentity::Generate());
    Batch().AddFiles({container, mine, locked, foreign});
    AnswerPassphrase("open sesame", "c.txt.age");
    Run(kPrivate);
    ASSERT_FALSE(seam.messages.empty());
    const std::string summary = seam.messages.back().text;
    EXPECT_NE(summary.find("完了 3 件、失敗 1 件、未処理 0 件"), std::string::npos) << summary;
    EXPECT_NE(summary.find("'" + foreign + "'  このファイルはあなたの age の鍵 (identity) 宛てではありません。"),
              std::string::npos)
        << summary;
    EXPECT_EQ(ReadIfExists(outDir + "a.txt"), "container a");
    EXPECT_EQ(ReadIfExists(outDir + "b.txt"), "age b");
    EXPECT_EQ(ReadIfExists(outDir + "c.txt"), "age c");
    EXPECT_FALSE(Exists(outDir + "d.txt"));
    seam.ClearRecord();

    // Age files alone need no private password; with a container among them it is asked for.
    ::unlink((outDir + "b.txt").c_str());
    Batch().AddFiles({mine});
    Run();
    EXPECT_EQ(ReadIfExists(outDir + "b.txt"), "age b");
    Batch().AddFiles({mine, container});
    seam.ClearRecord();
    Run();
    ASSERT_FALSE(seam.messages.empty());
    EXPECT_EQ(seam.messages.front(), Box("パスワードを入力してください。", "エラー", PromptIcon::Question));
    EXPECT_EQ(Batch().Entries(), (std::vector<std::string>{container, mine})) << "nothing was run";
}

// A stop during an age file's run: nothing is written, no staged file stays, the file and the
// rest of the batch stay where they were.
TEST_F(AgeDecryptionScreenTest, CancelLeavesNoOutputAndKeepsTheRestOfTheBatch) {
    const std::string big = Seal("big.bin", std::string(24u * 1024 * 1024, 'x'));
    const std::string small = Seal("small.txt", "small");
    const std::string before = ReadFile(big);
    Batch().AddFiles({big, small});
    Screen().show();
    QTimer::singleShot(0, &Screen(), [&] {
        seam.answers.push_back(PromptAnswer::Yes);
        QTest::keyClick(Screen().Progress, Qt::Key_Escape);
    });
    Run();
    ASSERT_FALSE(seam.messages.empty());
    EXPECT_EQ(seam.messages.back().text.rfind("復号化を中止しました。\r\n完了 0 件、失敗 0 件、未処理 2 件", 0), 0u)
        << seam.messages.back().text;
    EXPECT_TRUE(FolderNames(outDir).empty()) << FolderNames(outDir).front();
    EXPECT_TRUE(ReadFile(big) == before);
    EXPECT_EQ(Batch().Entries(), (std::vector<std::string>{big, small}));
}

}  // namespace
}  // namespace orvekan::testing
