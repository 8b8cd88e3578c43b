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
    void BitBtn1Click();

    QLabel* Label1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLabel* Label2;
    QLineEdit* Edit3;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // Wrong private passwords in a row after which the signer fields are cleared as well.
    static constexpr int kMaxPasswordFailures = 5;

private:
    void Decrypt();

    MailForms& mail_;
};

}  // namespace orvekan
