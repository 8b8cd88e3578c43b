// "ﾀﾞｲｱﾛｸﾞ": shows to whom the cipher text is about to be sent; OK sends, "ｷｬﾝｾﾙ" does not.
// The fields only inform: what is typed into them is not used.
#pragma once

#include "mail/mail_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class TOrvekMail5 : public MailDialog {
    Q_OBJECT
public:
    explicit TOrvekMail5(QWidget* parent);

    QLabel* Label1;        // "以下のように送信します。"
    QLabel* Label2;        // "送り先ｱﾄﾞﾚｽ"
    QLineEdit* Edit1;      // recipient's mail address
    QLabel* Label3;        // "送り先氏名"
    QLineEdit* Edit2;      // recipient's name
    QPushButton* BitBtn1;  // send
    QPushButton* BitBtn2;  // cancel
};

}  // namespace orvekan
