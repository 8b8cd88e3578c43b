/*
 * Builds the mail decryption dialog. On each showing, FormActivate fills the signer fields from
 * the mail state and asks the person to check the signer. OK calls Decrypt and then closes.
 * Decrypt checks the typed private password, saves the cipher pane to the work file and reads the
 * container header. It then compares the password with the header's recipient public password and,
 * on a match, lets the editor decrypt. Wrong passwords are counted in the shared mail state.
 */
#include "mail/orvek_mail2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "engine/container.h"
#include "mail/mail_forms.h"
#include "mail/mail_logic.h"
#include "mail/mail_work_files.h"
#include "mail/orvek_mail.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/correspondents.h"
#include "store/program_state.h"

namespace orvekan {

TOrvekMail2::TOrvekMail2(MailForms& mail, QWidget* parent)
    : MailDialog(parent, "OrvekMail2", "メール復号化", 392, 136), mail_(mail) {
    Label1 = Place<QLabel>(this, "Label1", {12, 16, 112, 24}, Q("署名者(ﾊﾟｽﾜｰﾄﾞ)"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {128, 16, 90, 24});
    // Both signer fields are display only; they are filled in FormActivate.
    Edit1->setEnabled(false);
    Edit2 = Place<QLineEdit>(this, "Edit2", {224, 16, 156, 24});
    Edit2->setEnabled(false);
    Label2 = Place<QLabel>(this, "Label2", {12, 52, 112, 24}, Q("非公開ﾊﾟｽﾜｰﾄﾞ"));
    Edit3 = Place<QLineEdit>(this, "Edit3", {128, 52, 90, 24});
    Edit3->setEchoMode(QLineEdit::Password);
    LimitField(Edit3, 8, FieldKind::PrivatePassword);

    std::tie(BitBtn1, BitBtn2) = OkCancelButtons(110, 94);

    connect(BitBtn1, &QPushButton::clicked, this, &TOrvekMail2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TOrvekMail2::FormActivate() {
    // Cleared on every showing, so an unsigned mail never shows the previous signer.
    Edit1->clear();
    Edit2->clear();
    const std::string& signer = mail_.state.mailSigner;
    if (!signer.empty()) {
        Edit1->setText(Q(signer));
        // The name comes from the correspondents stored under the home directory, looked up by the
        // signer's public password.
        Edit2->setText(Q(FindCorrespondent(State().settings.homeDir, signer).name));
        mail_.seam.Message("署名付き文書です。署名者を確認してください。", kCaptionConfirm,
                           PromptIcon::Question);
    }
    Edit3->setFocus();
}

void TOrvekMail2::BitBtn1Click() {
    Decrypt();
    // The dialog closes whether Decrypt succeeded or returned early.
    accept();
}

void TOrvekMail2::Decrypt() {
    const std::string typed = S(Edit3->text());
    if (auto problem = TypedPasswordProblem(typed, "パスワードの入力がありません！")) {
        mail_.seam.Show(*problem);
        return;
    }
    TOrvekMail& editor = *mail_.OrvekMail;
    // The header is read from this work file, so the pane must be saved first.
    if (!editor.SavePaneTo(editor.RichEdit2, MailCipherPath())) return;
    ContainerHeader header;
    BaseKey key;
    if (ReadContainerHeader(MailCipherPath(), header, &key) != kContainerText) {
        // The cipher work file is wiped before each failure message.
        WipeMailCipherFile(mail_.seam);
        mail_.seam.Show(MailError("暗号テキストではありません。", PromptIcon::Question));
        return;
    }
    if (!PrivatePasswordMatches(typed, header.toPublicPassword)) {
        WipeMailCipherFile(mail_.seam);
        mail_.seam.Show(MailError("パスワードが違います。", PromptIcon::Question));
        Edit3->clear();
        // The count lives in mail_.state and FormActivate does not reset it, so it runs across
        // showings. The fifth wrong password in a row brings it to 5, clears the signer fields and
        // starts it again at 0.
        if (++mail_.state.mailPasswordFailures >= kMaxPasswordFailures) {
            Edit1->clear();
            Edit2->clear();
            mail_.state.mailPasswordFailures = 0;
        }
        return;
    }
    // A correct password resets the run of failures.
    mail_.state.mailPasswordFailures = 0;
    editor.DecryptCipherFile(header, key);
}

}  // namespace orvekan
