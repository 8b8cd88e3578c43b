/*
 * Builds the send confirmation dialog with the recipient's address and name fields and two
 * buttons. OK accepts and the cancel button rejects; the dialog itself reads nothing back from the
 * fields.
 */
#include "mail/orvek_mail5.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "screens/widget_support.h"

namespace orvekan {

TOrvekMail5::TOrvekMail5(QWidget* parent) : MailDialog(parent, "OrvekMail5", "ﾀﾞｲｱﾛｸﾞ", 372, 156) {
    Label1 = Place<QLabel>(this, "Label1", {12, 10, 348, 24}, Q("以下のように送信します。"));
    Label2 = Place<QLabel>(this, "Label2", {12, 42, 96, 24}, Q("送り先ｱﾄﾞﾚｽ"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {110, 42, 250, 24});
    Label3 = Place<QLabel>(this, "Label3", {12, 74, 96, 24}, Q("送り先氏名"));
    Edit2 = Place<QLineEdit>(this, "Edit2", {110, 74, 250, 24});
    // The third argument replaces the cancel caption with this one.
    std::tie(BitBtn1, BitBtn2) = OkCancelButtons(96, 116, "ｷｬﾝｾﾙ");
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace orvekan
