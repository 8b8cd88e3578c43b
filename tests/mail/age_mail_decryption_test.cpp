// A received mail sealed as age armour: found in the cipher pane among the mail's other lines,
// opened with the person's identity or a passphrase, and each failure told without showing
// anything of the mail.
#include <unistd.h>

#include <QLabel>

#include "engine/age_armour.h"
#include "engine/age_file.h"
#include "mail/age_mail_choice.h"
#include "mail/age_mail_decryption.h"
#include "mail/mail_test_support.h"
#include "mail/mail_text.h"
#include "screens/age_passphrase_query.h"
#include "store/address_book.h"
#include "store/age_identity_store.h"
#include "store/age_recipient_book.h"
#include "support/age_command.h"

namespace orvekan::testing {
namespace {

// AgeArmourInMail finds the armour only where its begin line starts a line, and stops after the
// end line. The found text keeps the armour's inner line ends as given, but its last line ends in
// a single LF. So "alone" (armour plus CR LF) yields armour plus LF, and the signature lines after
// the end line are dropped.
TEST(AgeArmourInMail, TakesTheArmourFromTheLineItBeginsThroughItsEnd) {
    // The armour uses CR LF inside and has no line end after its end line, so each case decides
    // how the last line ends.
    const std::string armour = "-----BEGIN AGE ENCRYPTED FILE-----\r\nYWJj\r\n-----END AGE ENCRYPTED FILE-----";
    const struct {
        const char* what;
        std::string text;
        // No value when no age armour begins a line: a quoted armour or another kind of begin
        // line.
        std::optional<std::string> found;
    } cases[] = {
        {"alone", armour + "\r\n", armour + "\n"},
        {"among other lines", "Hello,\r\n\r\n" + armour + "\r\n-- \r\nTaro\r\n", armour + "\n"},
        {"without its end", "-----BEGIN AGE ENCRYPTED FILE-----\nYWJj\n",
         "-----BEGIN AGE ENCRYPTED FILE-----\nYWJj\n"},
        {"quoted, not at a line's start", "> " + armour, std::nullopt},
        {"a legacy armour", "-----BEGIN PRIVACY MESSAGE-----\r\n", std::nullopt},
    };
    // The case name is streamed so that a failure says which text was misread.
    for (const auto& c : cases) EXPECT_EQ(AgeArmourInMail(c.text), c.found) << c.what;
}

// Decryption tests with an age identity stored for the person before each test. MailTest::SetUp
// runs first because the identity goes into ProgramDir(), and the identity is stored before
// CreateMail makes the mail screen.
class AgeMailDecryptionTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        // An ASSERT in SetUp ends the test at once if the identity cannot be stored.
        ASSERT_EQ(CreateOwnAgeIdentity(ProgramDir(), identity), IdentityStoreStatus::kOk);
        CreateMail();
    }
    // `plain` sealed as armour, with our engine.
    std::string Seal(const std::string& plain, const std::optional<AgeIdentity>& to, const std::string& passphrase = "") {
        AgeEncryption encryption;
        encryption.armour = true;
        if (passphrase.empty()) {
            encryption.recipients = {(to ? *to : identity).recipient()};
        } else {
            encryption.passphrase = passphrase;
            encryption.workFactor = 10;
        }
        AgeMemorySource source(plain);
        std::string out;
        // Every chunk is appended and the sink returns true, so the encryption never stops on a
        // write.
        const AgeSink sink = [&out](const uint8_t* data, size_t n) {
            out.append(reinterpret_cast<const char*>(data), n);
            return true;
        };
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ(EncryptAge(source, encryption, sink, {}), AgeStatus::kOk);
        return out;
    }
    // Puts `cipher` into the cipher pane and presses "復号化".
    void DecryptPane(const std::string& cipher) {
        // The plain pane is cleared and the record emptied first. Text and messages checked
        // afterwards can then only come from this press.
        Editor().RichEdit2->setPlainText(Q(cipher));
        Editor().RichEdit1->clear();
        seam.ClearRecord();
        Click(Editor().SpeedButton8);
    }
    // Queues a script for the next modal dialog, so it must be called before DecryptPane. The
    // script checks that the dialog names the received mail as its source, types the passphrase,
    // presses OK and returns the dialog's result.
    void AnswerPassphrase(const std::string& passphrase) {
        seam.dialogScripts.push_back([passphrase](QDialog& d) {
            auto& query = dynamic_cast<TAgePassphraseQuery&>(d);
            EXPECT_EQ(query.Label2->text().toStdString(), "受信したメール");
            TypeInto(query.Edit1, Q(passphrase));
            Click(query.OKBtn);
            return d.result();
        });
    }

    AgeIdentity identity;
};

TEST_F(AgeMailDecryptionTest, AnArmouredMailOpensWithTheIdentityOrItsPassphrase) {
    // The pane shows this text after decryption, while what is sealed is its encoded mail form
    // from EncodeMailText.
    const std::string text = "こんにちは\n😺 age のメールです\n";
    const std::string utf8Lines = EncodeMailText(text);
    struct Case {
        std::string what;
        std::string cipher;
        std::string passphrase;  // for the dialog; empty: opened with the identity
    };
    std::vector<Case> cases = {
        {"ours", Seal(utf8Lines, std::nullopt), ""},
        {"ours, among the mail's lines", "佐藤様\n\n" + Seal(utf8Lines, std::nullopt) + "\n-- \n山田\n", ""},
        {"ours, passphrase", Seal(utf8Lines, std::nullopt, "hirake goma"), "hirake goma"},
    };
    // Mails made by the age command are tried only where it is found. One is sealed to this
    // identity's recipient, one with a passphrase given to the command.
    if (!FindAge().empty()) {
        WriteFile(dir / "mail.txt", utf8Lines);
        ASSERT_EQ(RunAge({"-a", "-r", EncodeAgeRecipient(identity.recipient()), "-o", dir / "r.age", dir / "mail.txt"}), 0);
        ASSERT_EQ(RunAge({"-a", "-p", "-o", dir / "p.age", dir / "mail.txt"}, "seikai"), 0);
        cases.push_back({"the age command", ReadFile(dir / "r.age"), ""});
        cases.push_back({"the age command, passphrase", ReadFile(dir / "p.age"), "seikai"});
    } else {
        std::printf("the age command is not installed (Debian package 'age'): only our own mails are tried\n");
    }
    // Each case pushes its own dialog script and clears the record through DecryptPane, so cases
    // do not see each other's messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.passphrase.empty()) AnswerPassphrase(c.passphrase);
        DecryptPane(c.cipher);
        // gtest evaluates the streamed text only when the expectation fails, i.e. when there is a
        // message, so front() is never called on an empty vector.
        EXPECT_TRUE(seam.messages.empty()) << seam.messages.front().text;
        // The passphrase dialog opens only for passphrase cases; identity cases open no dialog at
        // all.
        EXPECT_EQ(seam.modalDialogs, c.passphrase.empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"AgePassphraseQuery"});
        // The pane holds the original text, not the encoded bytes that were sealed.
        EXPECT_EQ(Text(Editor().RichEdit1), text);
        EXPECT_TRUE(NoWorkFiles());
    }
}

TEST_F(AgeMailDecryptionTest, EachFailureIsToldAndNothingOfTheMailIsShown) {
    const std::string plain = std::string(200000, 'x');  // four chunks
    // A binary file with its last chunk changed, then armoured: the payload fails to open.
    std::string binary;
    {
        AgeEncryption encryption;
        encryption.recipients = {identity.recipient()};
        AgeMemorySource source(plain);
        ASSERT_EQ(EncryptAge(source, encryption,
                             [&binary](const uint8_t* data, size_t n) {
                                 binary.append(reinterpret_cast<const char*>(data), n);
                                 return true;
                             },
                             {}),
                  AgeStatus::kOk);
    }
    // One bit is flipped 20 bytes before the end, which the comment above places in the last
    // chunk. The header still opens, so only the payload fails.
    binary[binary.size() - 20] ^= 0x04;
    std::string tampered;
    // The changed binary is armoured directly, so the armour itself is well formed and only the
    // payload inside is bad.
    AgeArmourWriter writer([&tampered](const uint8_t* data, size_t n) {
        tampered.append(reinterpret_cast<const char*>(data), n);
        return true;
    });
    ASSERT_TRUE(writer.AsSink()(reinterpret_cast<const uint8_t*>(binary.data()), binary.size()));
    // Finish writes the armour's closing part; without it the text would fail as broken armour
    // instead of as a changed payload.
    ASSERT_TRUE(writer.Finish());
    std::string broken = Seal("short", std::nullopt);
    // A '*' five characters into the second line is outside the base64 alphabet, so the armour
    // body cannot be decoded.
    broken[broken.find('\n') + 5] = '*';

    const struct {
        std::string what;
        std::string cipher;
        std::string passphrase;
        PromptMessage message;
    } cases[] = {
        {"for another identity", Seal("secret", AgeIdentity::Generate()), "",
         Box("このメールはあなたの age の鍵 (identity) 宛てではありません。", kCaptionError, PromptIcon::Exclamation)},
        {"a wrong passphrase", Seal("secret", std::nullopt, "right"), "wrong",
         Box("パスフレーズが違います。", kCaptionError, PromptIcon::Question)},
        {"a changed payload", tampered, "",
         Box("age 形式のメールの本文が改ざんされているか壊れています。", kCaptionError, PromptIcon::Exclamation)},
        {"a broken armour", broken, "",
         Box("age 形式の暗号テキストが壊れています。", kCaptionError, PromptIcon::Exclamation)},
    };
    // For each failure: exactly one box, the plain pane left empty, and no work file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.passphrase.empty()) AnswerPassphrase(c.passphrase);
        DecryptPane(c.cipher);
        // Comparing the whole vector also shows that no second message followed the first.
        EXPECT_EQ(seam.messages, std::vector<PromptMessage>{c.message});
        EXPECT_TRUE(Text(Editor().RichEdit1).empty());
        EXPECT_TRUE(NoWorkFiles());
    }

    // Without a stored identity the person is told where to make one.
    ASSERT_EQ(::unlink(AgeIdentityPath(ProgramDir()).c_str()), 0);
    // The mail is still sealed to the fixture's identity, but its file has been removed from the
    // program folder.
    DecryptPane(Seal("secret", std::nullopt));
    EXPECT_EQ(seam.messages,
              std::vector<PromptMessage>{Box("age の鍵 (identity) がありません。設定で鍵を作成するか読み込んでください。",
                                             kCaptionError, PromptIcon::Exclamation)});
    EXPECT_TRUE(NoWorkFiles());
}

// SpeedButton5 loads the queued file name. The armour goes into the cipher pane unchanged and the
// old plain text is cleared. SpeedButton8 then decrypts what was loaded.
TEST_F(AgeMailDecryptionTest, AnAgeArmourFileLoadsIntoTheCipherPane) {
    const std::string armour = Seal(EncodeMailText("読み込んだメール\n"), std::nullopt);
    WriteFile(dir / "received.age", armour);
    Editor().RichEdit1->setPlainText("old");
    seam.fileNames.push_back(dir / "received.age");
    Click(Editor().SpeedButton5);
    EXPECT_TRUE(seam.messages.empty()) << seam.messages.front().text;
    EXPECT_EQ(Text(Editor().RichEdit2), armour);
    EXPECT_TRUE(Text(Editor().RichEdit1).empty());
    Click(Editor().SpeedButton8);
    EXPECT_EQ(Text(Editor().RichEdit1), "読み込んだメール\n");
}

// A mail the editor sealed as age for a correspondent whose recipient is the person's own comes
// back to the same text.
TEST_F(AgeMailDecryptionTest, AMailTheEditorSealedAsAgeComesBack) {
    // The book maps the default correspondent's name to the person's own recipient, so a mail
    // sealed for that correspondent opens with the stored identity.
    AgeRecipientBook book;
    ASSERT_TRUE(book.Set(MailInput{}.to, EncodeAgeRecipient(identity.recipient())));
    ASSERT_EQ(book.Write(AgeRecipientBookPath(ProgramDir())), kAddressBookOk);
    // The mail screen is made again so that it reads the book just written.
    mail.reset();
    CreateMail();
    const std::string text = "佐藤様\n\n来週の会議は①番会議室です。😺\n";
    EncryptAsAge(text);
    // The cipher pane must hold age armour rather than the legacy format before decryption is
    // tried.
    ASSERT_NE(Text(Editor().RichEdit2).find("-----BEGIN AGE ENCRYPTED FILE-----"), std::string::npos);
    // Both the plain pane and the record are cleared, so the text and the empty message list
    // checked next come from the decryption alone.
    Editor().RichEdit1->clear();
    seam.ClearRecord();
    Click(Editor().SpeedButton8);
    EXPECT_TRUE(seam.messages.empty()) << seam.messages.front().text;
    EXPECT_EQ(Text(Editor().RichEdit1), text);
    EXPECT_TRUE(NoWorkFiles());
}

}  // namespace
}  // namespace orvekan::testing
