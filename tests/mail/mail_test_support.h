// Shared by the mail window tests: the program's windows and the mail windows on a private
// data folder, and the steps a person takes to encrypt and decrypt a mail.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "common/cp932.h"
#include "common/file_io.h"
#include "engine/password.h"
#include "mail/age_mail_choice.h"
#include "mail/mail_forms.h"
#include "mail/orvek_mail.h"
#include "mail/orvek_mail1.h"
#include "mail/orvek_mail2.h"
#include "screens/orvek_sign.h"
#include "screens/widget_support.h"
#include "screens/window_test_support.h"

namespace orvekan::testing {

// What the person types into the mail encryption dialog.
struct MailInput {
    std::string title = "打合せの件";
    std::string from = "山田 太郎";
    std::string to = "佐藤 花子";
    std::string toPublic;
    bool sign = false;
    bool compress = false;

    static MailInput Compressed(bool compress) {
        MailInput in;
        in.compress = compress;
        return in;
    }
    static MailInput Signed(bool compress = false) {
        MailInput in = Compressed(compress);
        in.sign = true;
        return in;
    }
    static MailInput Titled(const std::string& title) {
        MailInput in;
        in.title = title;
        return in;
    }
};

class MailTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        State().settings.signPublicPassword = signerPublic;
    }
    void TearDown() override {
        mail.reset();
        WindowTest::TearDown();
    }

    // Makes the mail windows from the settings as they are now and shows the editor.
    void CreateMail() {
        mail = std::make_unique<MailForms>(*forms);
        Editor().show();
        seam.ClearRecord();
    }
    TOrvekMail& Editor() { return *mail->OrvekMail; }
    // Waits until the mail's encryption or decryption, which goes on after its click, has
    // ended and shown its outcome.
    void WaitForMail() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Editor().Running(); }, 60000)) << "the run never ended";
    }

    std::string PlainWorkFile() const { return ProgramDir() + "mailtmp.txt"; }
    std::string CipherWorkFile() const { return ProgramDir() + "mailcry.txt"; }
    bool NoWorkFiles() const {
        return !FileExists(PlainWorkFile()) && !FileExists(CipherWorkFile());
    }

    // The pane's text as typed (toPlainText() would turn no-break spaces into spaces).
    static std::string Text(const QPlainTextEdit* pane) {
        return pane->document()->toRawText().replace(QChar::ParagraphSeparator, '\n').toStdString();
    }

    // Types the mail into the plain pane and encrypts it through the mail encryption dialog
    // (and the signing dialog when asked).
    void Encrypt(const std::string& text, MailInput in) {
        if (in.toPublic.empty()) in.toPublic = recipientPublic;
        Editor().RichEdit1->setPlainText(Q(text));
        seam.dialogScripts.push_back([in](QDialog& d) {
            auto& m = static_cast<TOrvekMail1&>(d);
            m.Edit1->setText(Q(in.title));
            m.Edit2->setText(Q(in.from));
            m.Edit3->setText(Q(in.to));
            m.Edit4->setText(Q(in.toPublic));
            m.CheckBox7->setChecked(in.sign);
            m.CheckBox8->setChecked(in.compress);
            Click(m.BitBtn1);
            return QDialog::Rejected;
        });
        if (in.sign) {
            seam.dialogScripts.push_back([this](QDialog& d) {
                auto& s = static_cast<Torveksign&>(d);
                s.Edit1->setText(Q(signerPrivate));
                s.Edit2->setText(Q(signerPublic));
                Click(s.BitBtn1);
                return QDialog::Rejected;
            });
        }
        Click(Editor().SpeedButton4);
        WaitForMail();
    }

    // Types the mail into the plain pane and seals it as age for the usual correspondent, who
    // has an age recipient.
    void EncryptAsAge(const std::string& text) {
        Editor().RichEdit1->setPlainText(Q(text));
        seam.dialogScripts.push_back([](QDialog& d) {
            auto& m = static_cast<TOrvekMail1&>(d);
            m.Edit3->setText(Q(MailInput{}.to));
            m.AgeChoice->CheckBoxAge->setChecked(true);
            Click(m.BitBtn1);
            return QDialog::Rejected;
        });
        Click(Editor().SpeedButton4);
    }

    // Presses "復号化" and types the private password into the mail decryption dialog;
    // `look` sees the dialog before and after OK.
    void Decrypt(const std::string& privatePassword,
                 std::function<void(TOrvekMail2&, bool afterOk)> look = {}) {
        seam.dialogScripts.push_back([privatePassword, look](QDialog& d) {
            auto& m = static_cast<TOrvekMail2&>(d);
            if (look) look(m, false);
            m.Edit3->setText(Q(privatePassword));
            Click(m.BitBtn1);
            if (look) look(m, true);
            return QDialog::Rejected;
        });
        Click(Editor().SpeedButton8);
        WaitForMail();
    }

    // One address-book line per entry: name, public password, telephone, address, note.
    void WriteAddressBook(const std::string& utf8Lines) {
        WriteFile(ProgramDir() + "addbook.csv", *Utf8ToCp932(utf8Lines));
    }

    std::unique_ptr<MailForms> mail;
    const std::string recipientPrivate = "hidamari";
    const std::string recipientPublic = DerivePassword(0, "hidamari");
    const std::string signerPrivate = "kurenai8";
    const std::string signerPublic = DerivePassword(0, "kurenai8");
};

}  // namespace orvekan::testing
