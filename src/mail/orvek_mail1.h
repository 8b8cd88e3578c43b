// "メール暗号化": title, names, the recipient's public password and the sign and compress
// choices; OK encrypts the editor's plain text into a text-armoured container in its cipher
// pane and on the clipboard.
#pragma once

#include "mail/mail_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class MailForms;

class TOrvekMail1 : public MailDialog {
    Q_OBJECT
public:
    TOrvekMail1(MailForms& mail, QWidget* parent);

    void FormCreate();
    void FormActivate() override;
    void Button1Click();
    void BitBtn1Click();

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QPushButton* Button1;
    QLabel* Label4;
    QLineEdit* Edit4;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox7;
    QGroupBox* GroupBox2;
    QCheckBox* CheckBox8;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Encrypt();

    MailForms& mail_;
    bool awaitingPick_ = false;  // the address book was opened from here
};

}  // namespace orvekan
