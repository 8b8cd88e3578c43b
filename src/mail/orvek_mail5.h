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

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

}  // namespace orvekan
