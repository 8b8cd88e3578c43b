// "非公開ﾊﾟｽﾜｰﾄﾞ入力": before the list of received mail the person proves to own a public
// password by typing the private password beside it; at most five tries per showing.
#pragma once

#include "mail/mail_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class MailForms;

class TOrvekMail3 : public MailDialog {
    Q_OBJECT
public:
    TOrvekMail3(MailForms& mail, QWidget* parent);

    void FormCreate();
    void FormActivate() override;
    void Edit2Change();     // own public password edited
    void CheckBox1Click();  // keep the public password
    void BitBtn1Click();    // OK: check and sign
    void BitBtn2Click();    // cancel

    QLabel* Label1;        // "あなたの非公開パスワード"
    QLineEdit* Edit1;      // own private password
    QLabel* Label2;        // "あなたの公開パスワード"
    QLineEdit* Edit2;      // own public password
    QCheckBox* CheckBox1;  // "公開ﾊﾟｽﾜｰﾄﾞを保存"
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // cancel

    static constexpr int kMaxAttempts = 5;

private:
    MailForms& mail_;
};

}  // namespace orvekan
