// A mail encrypted as armoured age for a correspondent with an age recipient: offered only then,
// what the choice switches off, and a cipher text that opens with the correspondent's identity
// and gives back the text as UTF-8 behind a byte-order mark.
#include <QLabel>
#include <cstdlib>

#include "engine/age_armour.h"
#include "engine/age_file.h"
#include "engine/age_source.h"
#include "mail/age_mail_choice.h"
#include "mail/age_mail_encryption.h"
#include "mail/mail_text.h"
#include "mail_test_support.h"
#include "store/address_book.h"
#include "store/age_recipient_book.h"

namespace orvekan::testing {
namespace {

class AgeMailTest : public MailTest {
  protected:
    void SetUp() override {
        MailTest::SetUp();
        AgeRecipientBook book;
        ASSERT_TRUE(book.Set(MailInput{}.to, EncodeAgeRecipient(theirs.recipient())));
        ASSERT_EQ(book.Write(AgeRecipientBookPath(ProgramDir())), kAddressBookOk);
        CreateMail();
    }

    // The plain bytes of an armoured age text, opened with the correspondent's identity.
    std::string Open(const std::string& armour, AgeStatus expected = AgeStatus::kOk) {
        AgeMemorySource source(armour);
        AgeIdentities identities;
        identities.keys.push_back(theirs);
        std::string plain;
        const AgeStatus status = DecryptAge(
            source, AgeForm::kArmoured, identities,
            [&plain](const uint8_t* d, size_t n) {
                plain.append(reinterpret_cast<const char*>(d), n);
                return true;
            },
            AgeStreamOptions{});
        EXPECT_EQ(status, expected) << AgeStatusName(status);
        return plain;
    }

    AgeIdentity theirs = AgeIdentity::Generate();
};

TEST_F(AgeMailTest, AMailForACorrespondentWithAnAgeRecipientIsArmouredAge) {
    const std::string text = "佐藤様\n\n来週の会議は①番会議室です。😺\n";
    Editor().RichEdit1->setPlainText(Q(text));
    bool offered = false;
    std::vector<bool> enabledWhileChosen;
    seam.dialogScripts.push_back([&](QDialog& d) {
        auto& m = static_cast<TOrvekMail1&>(d);
        m.Edit3->setText(Q(MailInput{}.to));
        offered = m.AgeChoice->CheckBoxAge->isEnabled();
        m.AgeChoice->CheckBoxAge->setChecked(true);
        for (QWidget* w : {static_cast<QWidget*>(m.Edit1), static_cast<QWidget*>(m.Edit2),
                           static_cast<QWidget*>(m.Edit4), static_cast<QWidget*>(m.CheckBox7),
                           static_cast<QWidget*>(m.CheckBox8), static_cast<QWidget*>(m.Edit3)}) {
            enabledWhileChosen.push_back(w->isEnabled());
        }
        Click(m.BitBtn1);
        return QDialog::Rejected;
    });
    Click(Editor().SpeedButton4);
    EXPECT_TRUE(offered);
    EXPECT_EQ(enabledWhileChosen, (std::vector<bool>{false, false, false, false, false, true}));
    // No question about CP932: the text goes as UTF-8.
    EXPECT_TRUE(seam.messages.empty());
    const std::string cipher = Text(Editor().RichEdit2);
    EXPECT_EQ(cipher.rfind(std::string(kAgeArmourBegin), 0), 0u) << cipher;
    EXPECT_EQ(seam.clipboard, Editor().CipherText());
    EXPECT_EQ(Open(cipher),
              std::string(kUtf8ByteOrderMark) + "佐藤様\r\n\r\n来週の会議は①番会議室です。😺\r\n");
    EXPECT_EQ(DecodeMailText(Open(cipher)), text);
    EXPECT_TRUE(NoWorkFiles());
    // Another identity cannot open it.
    AgeMemorySource source(cipher);
    AgeIdentities other;
    other.keys.push_back(AgeIdentity::Generate());
    EXPECT_EQ(DecryptAge(
                  source, AgeForm::kArmoured, other, [](const uint8_t*, size_t) { return true; },
                  AgeStreamOptions{}),
              AgeStatus::kNoMatch);
}

TEST_F(AgeMailTest, TheChoiceFollowsTheRecipientNameAndLeavingItGivesTheFieldsBack) {
    TOrvekMail1& dialog = *mail->OrvekMail1;
    AgeMailChoice& choice = *dialog.AgeChoice;
    dialog.Edit3->setText(Q(MailInput{}.to));
    ASSERT_TRUE(choice.CheckBoxAge->isEnabled());
    choice.CheckBoxAge->setChecked(true);
    EXPECT_TRUE(choice.Chosen());
    EXPECT_FALSE(dialog.Edit4->isEnabled());
    // A name without an age recipient: the choice goes and the fields come back.
    dialog.Edit3->setText(Q("山田"));
    EXPECT_FALSE(choice.CheckBoxAge->isEnabled());
    EXPECT_FALSE(choice.Chosen());
    EXPECT_TRUE(dialog.Edit4->isEnabled());
    EXPECT_TRUE(dialog.CheckBox7->isEnabled());
    EXPECT_EQ(choice.Hint->text(), "");

    // The legacy encryption goes on as before with the box left alone.
    Encrypt("本文\n", MailInput{});
    EXPECT_NE(Text(Editor().RichEdit2).find("-----BEGIN PRIVACY MESSAGE-----"), std::string::npos);
}

// The cipher text as it would be pasted into a mail opens with the age command.
TEST_F(AgeMailTest, AnAgeMailOpensWithTheAgeCommand) {
    if (std::system("command -v age >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the age command is not installed (Debian package 'age')";
    }
    EncryptAsAge("会議は 10 時から\n");
    TempDir files;
    WriteFile(files / "key.txt", FormatIdentityFile(theirs, "2026-12-13T00:00:00Z"));
    WriteFile(files / "mail.txt", seam.clipboard);
    const std::string command = "age -d -i '" + files / "key.txt" + "' -o '" + files / "plain" +
                                "' '" + files / "mail.txt" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadFile(files / "plain"), std::string(kUtf8ByteOrderMark) + "会議は 10 時から\r\n");
}

TEST(AgeMailPlainBytesTest, LinesEndInCrLfBehindTheMark) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"한국어\n", "한국어\r\n"},
    };
    for (const auto& [text, body] : cases) {
        EXPECT_EQ(AgeMailPlainBytes(text), std::string(kUtf8ByteOrderMark) + body) << text;
    }
}

}  // namespace
}  // namespace orvekan::testing
