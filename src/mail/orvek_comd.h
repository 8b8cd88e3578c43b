// "送信ｺﾏﾝﾄﾞ入力": the person's own command that sends an encrypted mail, with the
// placeholders "%%A" (address), "%%F" (cipher text file) and "%%T" (title).
#pragma once

#include "mail/mail_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class UiSeam;

class TOrvekComd : public MailDialog {
    Q_OBJECT
public:
    TOrvekComd(UiSeam& seam, QWidget* parent);

    void FormCreate();
    void BitBtn1Click();  // OK: keep the command
    void HelpBtnClick();

    QLabel* Label1;        // "送信ｺﾏﾝﾄﾞ"
    QLineEdit* Edit1;      // the send command template
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // cancel
    QPushButton* HelpBtn;

    static constexpr int kHelpContext = 930;

private:
    UiSeam& seam_;
};

}  // namespace orvekan
