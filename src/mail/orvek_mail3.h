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
    void Edit2Change();
    void CheckBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    static constexpr int kMaxAttempts = 5;

private:
    MailForms& mail_;
};

}  // namespace orvekan
