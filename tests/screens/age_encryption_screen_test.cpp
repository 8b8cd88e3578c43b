// The encryption screen with age chosen: when it is offered, what it switches off and gives back,
// the NAME.EXT.age outputs and the checks of a run, the passphrase asked twice once per run,
// and files that open with the person's identity, here and with the age command.
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

#include "engine/age_armour.h"
#include "engine/age_pipelines.h"
#include "screens/age_encryption_panel.h"
#include "screens/age_new_passphrase_dialog.h"
#include "screens/file_picking_panel.h"
#include "screens/orvek1.h"
#include "screens/orvek12.h"
#include "store/address_book.h"
#include "store/age_identity_store.h"
#include "store/age_recipient_book.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

using testing::Box;
using testing::Click;
using testing::ReadFile;
using testing::ReadIfExists;
using testing::TempDir;
using testing::TypeInto;
using testing::WriteFile;

const std::string kName = "佐藤 花子";

class AgeEncryptionScreenTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        screen = forms->Orvek1.get();
        State().settings.encryptDir = out.path();
        screen->ShowEncryptDir();
        // The correspondent's key pair: the secret half stands for their own identity file.
        AgeIdentity own;
        ASSERT_EQ(CreateOwnAgeIdentity(ProgramDir(), own), IdentityStoreStatus::kOk);
        recipient = EncodeAgeRecipient(own.recipient());
        SetBookRecipient(kName, recipient);
        panel = screen->AgePanel;
        panel->Refresh();
    }

    void SetBookRecipient(const std::string& name, const std::optional<std::string>& value) {
        AgeRecipientBook book;
        const std::string path = AgeRecipientBookPath(State().settings.homeDir);
        book.Load(path);
        if (value) {
            ASSERT_TRUE(book.Set(name, *value));
        } else {
            book.Remove(name);
        }
        ASSERT_EQ(book.Write(path), kAddressBookOk);
    }
    void Formats(bool binary, bool text) {
        screen->CheckBox1->setChecked(binary);
        screen->CheckBox2->setChecked(text);
    }
    void Open(const std::string& path) {
        seam.fileNames.push_back(path);
        Click(screen->SpeedButton1);
    }
    // Chooses age for `name` (typed as the recipient).
    void ChooseAge(const std::string& name = kName) {
        TypeInto(screen->Edit6, QString::fromStdString(name));
        ASSERT_TRUE(panel->CheckBoxAge->isEnabled());
        panel->CheckBoxAge->setChecked(true);
    }
    std::string Field(QLineEdit* e) const { return e->text().toStdString(); }

    // The plain content of an age file, opened with the identity in the data folder (or a
    // passphrase); empty with a failure noted when it does not open.
    std::string Decrypted(const std::string& path, const std::string& passphrase = "") {
        AgeDecryptFileRequest request{path, back / "plain", {}};
        if (passphrase.empty()) {
            EXPECT_EQ(ReadOwnAgeIdentities(ProgramDir(), request.identities.keys),
                      IdentityStoreStatus::kOk);
        } else {
            request.identities.passphrases.push_back(passphrase);
        }
        const AgeStatus status = DecryptAgeFile({ProgramDir(), {}}, request);
        EXPECT_EQ(status, AgeStatus::kOk) << AgeStatusName(status) << " " << path;
        const std::string plain = ReadIfExists(back / "plain");
        std::remove((back / "plain").c_str());
        return plain;
    }

    TempDir in;
    TempDir out;
    TempDir back;
    TOrvek1* screen = nullptr;
    AgeEncryptionPanel* panel = nullptr;
    std::string recipient;
};

TEST_F(AgeEncryptionScreenTest, AgeIsOfferedOnlyForANameWithAnAgeRecipient) {
    const struct {
        std::string name;
        bool offered;
    } cases[] = {{kName, true}, {"佐藤", false}, {"", false}, {kName + " ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypeInto(screen->Edit6, QString::fromStdString(c.name));
        EXPECT_EQ(panel->CheckBoxAge->isEnabled(), c.offered);
    }
    // Chosen, then the name changed to one without: age is left.
    ChooseAge();
    EXPECT_TRUE(panel->Chosen());
    TypeInto(screen->Edit6, "other");
    EXPECT_FALSE(panel->Chosen());
    EXPECT_FALSE(panel->CheckBoxAge->isChecked());
    EXPECT_TRUE(screen->Edit9->isEnabled());

    // A recipient added in the address book meanwhile is offered at the next activation.
    SetBookRecipient("other", recipient);
    EXPECT_FALSE(panel->CheckBoxAge->isEnabled());
    screen->FormActivate();
    EXPECT_TRUE(panel->CheckBoxAge->isEnabled());
}

TEST_F(AgeEncryptionScreenTest, ChoosingAgeSwitchesOffWhatAgeCannotCarryAndLeavingGivesItBack) {
    Formats(true, true);
    WriteFile(in / "report.doc", "content");
    Open(in / "report.doc");
    ASSERT_EQ(Field(screen->Edit2), out / "report.CRY");
    ChooseAge();
    QWidget* notCarried[] = {screen->Edit9, screen->Edit5, screen->Edit4, screen->CheckBox7,
                             screen->CheckBox8};
    for (QWidget* w : notCarried) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->toolTip().toStdString().rfind("age形式では使えません", 0), 0u);
    }
    EXPECT_TRUE(screen->Edit6->isEnabled());
    EXPECT_NE(panel->Hint->text().toStdString().find(recipient.substr(0, 10)), std::string::npos);
    // One output, of one form: binary first; the whole input name with ".age".
    EXPECT_TRUE(screen->CheckBox1->isChecked());
    EXPECT_FALSE(screen->CheckBox2->isChecked());
    EXPECT_EQ(Field(screen->Edit2), out / "report.doc.age");
    EXPECT_EQ(Field(screen->Edit3), "");
    // Ticking the text form takes the place of the binary one.
    screen->CheckBox2->setChecked(true);
    EXPECT_FALSE(screen->CheckBox1->isChecked());
    EXPECT_EQ(Field(screen->Edit2), "");
    EXPECT_EQ(Field(screen->Edit3), out / "report.doc.age");
    screen->CheckBox1->setChecked(true);
    EXPECT_TRUE(seam.messages.empty());

    // Leaving: the fields, the tool tips, both forms and the container names come back.
    panel->CheckBoxAge->setChecked(false);
    for (QWidget* w : notCarried) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(w->toolTip().isEmpty());
    }
    EXPECT_TRUE(screen->CheckBox1->isChecked());
    EXPECT_TRUE(screen->CheckBox2->isChecked());
    EXPECT_EQ(Field(screen->Edit2), out / "report.CRY");
    EXPECT_EQ(Field(screen->Edit3), out / "report.TXT");
    EXPECT_TRUE(seam.messages.empty());
}

TEST_F(AgeEncryptionScreenTest, CompressionWithoutTheArchiverStaysOffAfterAge) {
    State().startup.archiverAvailable = 0;
    TOrvek1 fresh(*forms);
    ASSERT_FALSE(fresh.CheckBox8->isEnabled());
    TypeInto(fresh.Edit6, QString::fromStdString(kName));
    fresh.AgePanel->CheckBoxAge->setChecked(true);
    fresh.AgePanel->CheckBoxAge->setChecked(false);
    EXPECT_FALSE(fresh.CheckBox8->isEnabled());
    EXPECT_TRUE(fresh.CheckBox7->isEnabled());
}

TEST_F(AgeEncryptionScreenTest, ARunWritesOneAgeFileThatOpensWithTheRecipientsIdentity) {
    const std::string original = testing::RandomBytes(70000, 3);
    const struct {
        const char* name;
        bool text;
    } cases[] = {{"binary", false}, {"armoured", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Formats(!c.text, c.text);
        const std::string input = in / "見積書 2026.xls";
        WriteFile(input, original);
        Open(input);
        ChooseAge();
        seam.answers = {PromptAnswer::Ok};  // the second form overwrites the first one's file
        RunClick(screen->SpeedButton2);
        EXPECT_TRUE(seam.messages.empty() ||
                    seam.messages[0].text.find("上書き") != std::string::npos);
        const std::string file = out / "見積書 2026.xls.age";
        const std::string bytes = ReadFile(file);
        EXPECT_EQ(bytes.rfind(
                      c.text ? "-----BEGIN AGE ENCRYPTED FILE-----" : "age-encryption.org/v1\n", 0),
                  0u);
        EXPECT_EQ(Decrypted(file), original);
        for (QLineEdit* e : {screen->Edit1, screen->Edit2, screen->Edit3}) EXPECT_EQ(Field(e), "");
        EXPECT_EQ(ReadFile(input), original);  // kept: deletion was not asked
        seam.ClearRecord();
    }
}

TEST_F(AgeEncryptionScreenTest, DeletionShredsTheInputOnlyAfterTheAgeFileIsWritten) {
    Formats(true, false);
    screen->CheckBox6->setChecked(true);
    WriteFile(in / "a.doc", "secret");
    Open(in / "a.doc");
    ChooseAge();
    RunClick(screen->SpeedButton2);
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(ReadIfExists(in / "a.doc"), "<missing>");
    EXPECT_EQ(Decrypted(out / "a.doc.age"), "secret");

    // An output that cannot be written: the input stays.
    WriteFile(in / "b.doc", "kept");
    Open(in / "b.doc");
    ASSERT_EQ(Field(screen->Edit2), out / "b.doc.age");
    screen->Edit2->setText(QString::fromStdString(out / "no such folder/b.doc.age"));
    RunClick(screen->SpeedButton2);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text,
              "暗号化ファイルを書き込めません。\r\n'" + out / "no such folder/b.doc.age" + "'");
    EXPECT_EQ(ReadFile(in / "b.doc"), "kept");
}

// An input that cannot be shredded (a symbolic link, which shredding never follows) is reported
// with the reason, as on the legacy side; the age file is made and the link's file stays.
TEST_F(AgeEncryptionScreenTest, AnInputThatCannotBeShreddedIsReportedWithItsReason) {
    Formats(true, false);
    screen->CheckBox6->setChecked(true);
    WriteFile(in / "target.doc", "secret");
    ASSERT_EQ(symlink((in / "target.doc").c_str(), (in / "a.doc").c_str()), 0);
    Open(in / "a.doc");
    ChooseAge();
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.messages,
              std::vector<PromptMessage>{Box("ファイルを裁断できません｡\r\n'" + in / "a.doc" +
                                                 "'\r\nシンボリックリンクは裁断しません。\r\n暗号化ファイルは作成済みです。",
                                             "エラー", PromptIcon::Exclamation)});
    EXPECT_EQ(ReadFile(in / "target.doc"), "secret");
    EXPECT_EQ(Decrypted(out / "a.doc.age"), "secret");
}

TEST_F(AgeEncryptionScreenTest, TheChecksOfAnAgeRunComeInTheirOrder) {
    WriteFile(in / "a.doc", "content");
    WriteFile(in / "sent.age", std::string(kAgeMagic) + "v1\n-> X25519 xxx\n");
    const struct {
        std::string input;
        bool binary;
        bool text;
        bool dropRecipient;
        PromptMessage message;
    } cases[] = {
        {"", true, false, false,
         Box("入力ファイルの指定がありません！", "エラー", PromptIcon::Question)},
        {in / "a.doc", false, false, false,
         Box("出力ファイルの指定がありません！", "エラー", PromptIcon::Question)},
        {in / "a.doc", true, true, false,
         Box("age形式では、出力ﾌｧｲﾙの種類をどちらか一つにしてください。", "エラー",
             PromptIcon::Question)},
        {in / "sent.age", true, false, false,
         Box("age ファイルは暗号化できません。\r\n'" + in / "sent.age" + "'", "エラー",
             PromptIcon::Exclamation)},
        // Taken out of the address book after age was chosen.
        {in / "a.doc", true, false, true,
         Box("'" + kName + "' には age の受取人が登録されていません。", "エラー",
             PromptIcon::Question)},
    };
    ChooseAge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.text);
        screen->Edit1->setText(QString::fromStdString(c.input));
        screen->Edit2->setText(c.binary ? QString::fromStdString(out / "x.age") : QString());
        screen->Edit3->setText(c.text ? QString::fromStdString(out / "y.age") : QString());
        if (c.dropRecipient) SetBookRecipient(kName, std::nullopt);
        seam.ClearRecord();
        RunClick(screen->SpeedButton2);
        EXPECT_EQ(seam.messages, std::vector<PromptMessage>{c.message});
        EXPECT_TRUE(seam.modalDialogs.empty());
    }
    EXPECT_EQ(ReadIfExists(out / "x.age"), "<missing>");
}

TEST_F(AgeEncryptionScreenTest, ABatchKeepsTheAgeChoiceItStartedWith) {
    Formats(true, false);
    for (const char* name : {"a.doc", "b.doc"}) WriteFile(in / name, name);
    ChooseAge();
    forms->Orvek12->Panel->AddFiles({in / "a.doc", in / "b.doc"});
    screen->show();
    // While the first file is written, the recipient leaves the age address book and the
    // screen is activated again.
    QTimer::singleShot(0, screen, [&] {
        SetBookRecipient(kName, std::nullopt);
        screen->FormActivate();
    });
    RunClick(screen->SpeedButton2);
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0].text, "'" + kName + "' には age の受取人が登録されていません。");
    EXPECT_EQ(seam.messages[1].text.rfind("暗号化が終わりました。\r\n完了 1 件、失敗 1 件", 0), 0u)
        << seam.messages[1].text;
    EXPECT_EQ(Decrypted(out / "a.doc.age"), "a.doc");
    EXPECT_EQ(ReadIfExists(out / "b.CRY"), "<missing>");
    // Once the batch is over, the next activation takes the change.
    screen->FormActivate();
    EXPECT_FALSE(panel->Chosen());
}

// The passphrase dialog as the person fills it: each pair typed, then OK.
ScriptedUiSeam::DialogScript TypePassphrases(
    std::vector<std::pair<std::string, std::string>> pairs) {
    return [pairs](QDialog& d) {
        auto& dialog = static_cast<AgeNewPassphraseDialog&>(d);
        for (const auto& [first, second] : pairs) {
            dialog.Edit1->setText(QString::fromStdString(first));
            dialog.Edit2->setText(QString::fromStdString(second));
            Click(dialog.OKBtn);
        }
        return int(QDialog::Rejected);  // the dialog's own result counts once it closed itself
    };
}

TEST_F(AgeEncryptionScreenTest, APassphraseIsAskedTwiceOncePerBatchAndOpensEveryFile) {
    Formats(true, false);
    for (const char* name : {"a.doc", "b.doc"})
        WriteFile(in / name, std::string("content of ") + name);
    // No recipient needed: the passphrase stands instead.
    TypeInto(screen->Edit6, "nobody");
    panel->CheckBoxPassphrase->setChecked(true);
    ASSERT_TRUE(panel->Chosen());
    EXPECT_TRUE(panel->WithPassphrase());
    forms->Orvek12->Panel->AddFiles({in / "a.doc", in / "b.doc"});
    // An empty one and a mistyped one are refused; the dialog stays until the two agree.
    seam.dialogScripts.push_back(TypePassphrases(
        {{"", ""}, {"パス フレーズ", "パス フレーズ?"}, {"パス フレーズ", "パス フレーズ"}}));
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"AgeNewPassphrase"});
    ASSERT_EQ(seam.messages.size(), 3u);
    EXPECT_EQ(seam.messages[0],
              Box("パスフレーズの入力がありません！", "エラー", PromptIcon::Question));
    EXPECT_EQ(seam.messages[1], Box("パスフレーズが一致しません。もう一度入力してください。",
                                    "エラー", PromptIcon::Question));
    EXPECT_EQ(seam.messages[2].text.rfind("暗号化が終わりました。\r\n完了 2 件、失敗 0 件", 0), 0u)
        << seam.messages[2].text;
    EXPECT_EQ(Decrypted(out / "a.doc.age", "パス フレーズ"), "content of a.doc");
    EXPECT_EQ(Decrypted(out / "b.doc.age", "パス フレーズ"), "content of b.doc");
    EXPECT_TRUE(panel->PassphraseDialog->Passphrase().empty());

    // Not kept for the next run: asked again.
    WriteFile(in / "c.doc", "c");
    Open(in / "c.doc");
    seam.ClearRecord();
    seam.dialogScripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"AgeNewPassphrase"});
}

TEST_F(AgeEncryptionScreenTest, CancellingThePassphraseStopsTheRunAndWritesNothing) {
    Formats(true, false);
    WriteFile(in / "a.doc", "content");
    Open(in / "a.doc");
    panel->CheckBoxPassphrase->setChecked(true);
    seam.dialogScripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    RunClick(screen->SpeedButton2);
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"AgeNewPassphrase"});
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text.rfind("暗号化を中止しました。", 0), 0u)
        << seam.messages[0].text;
    EXPECT_EQ(ReadIfExists(out / "a.doc.age"), "<missing>");
    EXPECT_EQ(Field(screen->Edit1), in / "a.doc");
    // Unticking the passphrase without an age recipient for the name leaves age.
    panel->CheckBoxPassphrase->setChecked(false);
    EXPECT_FALSE(panel->Chosen());
    EXPECT_EQ(Field(screen->Edit2), out / "a.CRY");
}

// What the screen writes opens with the age command and the identity file in the data folder.
TEST_F(AgeEncryptionScreenTest, AFileWrittenHereOpensWithTheAgeCommand) {
    if (std::system("command -v age >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the age command is not installed (Debian package 'age')";
    }
    const std::string original = testing::RandomBytes(65537, 9);
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "armoured" : "binary");
        Formats(!text, text);
        const std::string name = text ? "memo.txt" : "memo.bin";
        WriteFile(in / name, original);
        Open(in / name);
        ChooseAge();
        RunClick(screen->SpeedButton2);
        ASSERT_TRUE(seam.messages.empty());
        const std::string command = "age -d -i '" + AgeIdentityPath(ProgramDir()) + "' -o '" +
                                    back / name + "' '" + out / (name + ".age") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(ReadFile(back / name), original);
    }
}

}  // namespace
}  // namespace orvekan
