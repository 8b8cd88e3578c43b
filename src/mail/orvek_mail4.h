// "署名確認": tells that a received mail is signed, by which public password and, when the
// address book knows it, by whom.
#pragma once

#include "mail/mail_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class TOrvekMail4 : public MailDialog {
    Q_OBJECT
public:
    explicit TOrvekMail4(QWidget* parent);

    // `Edit1` holds the signer's public password, set before the dialog is shown.
    void FormActivate() override;

    QLabel* Label1;        // "署名付き文章です。…"
    QLabel* Label2;        // "署名者(ﾊﾟｽﾜｰﾄﾞ)"
    QLineEdit* Edit1;      // signer's public password
    QLineEdit* Edit2;      // signer's name from the address book
    QPushButton* BitBtn1;  // OK
};

}  // namespace orvekan
