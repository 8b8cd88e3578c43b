/*
 * Builds the signature confirmation dialog. Its caller puts the signer's public password in Edit1
 * before showing it. FormActivate looks that password up among the correspondents and shows the
 * name in Edit2. Both fields are disabled, and the single button accepts.
 */
#include "mail/orvek_mail4.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "screens/widget_support.h"
#include "store/correspondents.h"
#include "store/program_state.h"

namespace orvekan {

TOrvekMail4::TOrvekMail4(QWidget* parent) : MailDialog(parent, "OrvekMail4", "署名確認", 392, 128) {
    Label1 = Place<QLabel>(this, "Label1", {12, 12, 368, 24},
                           Q("署名付き文章です。署名者を確認してください。"));
    Label2 = Place<QLabel>(this, "Label2", {12, 48, 112, 24}, Q("署名者(ﾊﾟｽﾜｰﾄﾞ)"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {128, 48, 90, 24});
    Edit1->setEnabled(false);
    Edit2 = Place<QLineEdit>(this, "Edit2", {224, 48, 156, 24});
    Edit2->setEnabled(false);
    BitBtn1 = Place<QPushButton>(this, "BitBtn1", {154, 88, 84, 28}, Q("OK"));
    // As the default button, it accepts on Enter.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TOrvekMail4::FormActivate() {
    // An unknown password yields whatever name FindCorrespondent returns for no match.
    Edit2->setText(Q(FindCorrespondent(State().settings.homeDir, S(Edit1->text())).name));
    BitBtn1->setFocus();
}

}  // namespace orvekan
