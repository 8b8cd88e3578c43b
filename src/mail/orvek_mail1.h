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

class AgeMailChoice;
class MailForms;

class TOrvekMail1 : public MailDialog {
    Q_OBJECT
public:
    TOrvekMail1(MailForms& mail, QWidget* parent);

    void FormCreate();
    void FormActivate() override;
    void Button1Click();  // pick the recipient from the address book
    void BitBtn1Click();  // OK: check the fields

    QLabel* Label1;        // "文書タイトル"
    QLineEdit* Edit1;      // title
    QLabel* Label2;        // "From:(発信者名)"
    QLineEdit* Edit2;      // sender name
    QLabel* Label3;        // "To  :(宛先名)"
    QLineEdit* Edit3;      // recipient name
    QPushButton* Button1;  // "参照": address book
    QLabel* Label4;        // "公開ﾊﾟｽﾜｰﾄﾞ"
    QLineEdit* Edit4;      // recipient's public password
    QGroupBox* GroupBox1;  // "文書に署名"
    QCheckBox* CheckBox7;  // sign
    QGroupBox* GroupBox2;  // "ファイル圧縮"
    QCheckBox* CheckBox8;  // compress
    AgeMailChoice* AgeChoice;  // "age形式で暗号化"
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // cancel

protected:
    void changeEvent(QEvent* event) override;

private:
    void Encrypt();

    MailForms& mail_;
    bool awaitingPick_ = false;  // the address book was opened from here
};

}  // namespace orvekan
