// "メール復号化": shows who signed the cipher text and asks for the private password; OK
// decrypts the editor's cipher pane into its plain pane.
#pragma once

#include "mail/mail_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class MailForms;

class TOrvekMail2 : public MailDialog {
    Q_OBJECT
public:
    TOrvekMail2(MailForms& mail, QWidget* parent);

    void FormActivate() override;
    void BitBtn1Click();  // OK: check the private password

    QLabel* Label1;        // "署名者(ﾊﾟｽﾜｰﾄﾞ)"
    QLineEdit* Edit1;      // signer's public password
    QLineEdit* Edit2;      // signer's name from the address book
    QLabel* Label2;        // "非公開ﾊﾟｽﾜｰﾄﾞ"
    QLineEdit* Edit3;      // private password
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // cancel

    // Wrong private passwords in a row after which the signer fields are cleared as well.
    static constexpr int kMaxPasswordFailures = 5;

private:
    void Decrypt();

    MailForms& mail_;
};

}  // namespace orvekan
