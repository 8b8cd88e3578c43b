/*
 * Builds the dialog in which the person proves to own a public password by typing the matching
 * private password. FormActivate clears the confirmed password and the attempt count, fills the
 * public password, and then resets ownPasswordEdited. Edit2Change sets that flag on any text
 * change, and CheckBox1Click writes the keep choice into the settings. OK allows five checks per
 * showing. A match stores the public password in confirmedOwnPublicPassword, saves it to the
 * settings only when the person edited it, and accepts.
 */
#include "mail/orvek_mail3.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "mail/mail_forms.h"
#include "mail/mail_logic.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {

// Outer size 318 x 184, less the frame and the title bar.
TOrvekMail3::TOrvekMail3(MailForms& mail, QWidget* parent)
    : MailDialog(parent, "OrvekMail3", "非公開ﾊﾟｽﾜｰﾄﾞ入力", 310, 150), mail_(mail) {
    Label1 = Place<QLabel>(this, "Label1", {12, 14, 170, 24}, Q("あなたの非公開パスワード"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {190, 14, 100, 24});
    Edit1->setEchoMode(QLineEdit::Password);
    // The private field is masked and, like the public one, limited to 8.
    LimitField(Edit1, 8, FieldKind::PrivatePassword);
    Label2 = Place<QLabel>(this, "Label2", {12, 46, 170, 24}, Q("あなたの公開パスワード"));
    Edit2 = Place<QLineEdit>(this, "Edit2", {190, 46, 100, 24});
    LimitField(Edit2, 8, FieldKind::Ascii);
    CheckBox1 = Place<QCheckBox>(this, "CheckBox1", {12, 78, 200, 22}, Q("公開ﾊﾟｽﾜｰﾄﾞを保存"));

    std::tie(BitBtn1, BitBtn2) = OkCancelButtons(64, 112);

    // textChanged also fires on setText, so the program's own filling sets the flag too;
    // FormActivate resets it afterwards for that reason.
    connect(Edit2, &QLineEdit::textChanged, this, &TOrvekMail3::Edit2Change);
    // A tick set by the program counts like a click.
    connect(CheckBox1, &QCheckBox::toggled, this, &TOrvekMail3::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TOrvekMail3::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TOrvekMail3::BitBtn2Click);

    FormCreate();
}

// This setText, run from the constructor after connect, sets ownPasswordEdited; the next
// FormActivate clears it.
void TOrvekMail3::FormCreate() { Edit2->setText(Q(State().settings.signPublicPassword)); }

void TOrvekMail3::FormActivate() {
    const Settings& settings = State().settings;
    MailState& state = mail_.state;
    // Each showing starts unconfirmed with a fresh count of five tries.
    state.confirmedOwnPublicPassword.clear();
    state.mailPasswordAttempts = 0;
    Edit1->setFocus();
    if (IsYes(settings.check1)) {
        CheckBox1->setChecked(true);
        // The saved public password is reloaded only when it is kept; otherwise the field keeps
        // its last text.
        Edit2->setText(Q(settings.signPublicPassword));
    } else {
        CheckBox1->setChecked(false);
    }
    // Filling the field here is not an edit by the person.
    state.ownPasswordEdited = false;
}

void TOrvekMail3::Edit2Change() { mail_.state.ownPasswordEdited = true; }

void TOrvekMail3::CheckBox1Click() {
    Settings& settings = State().settings;
    settings.settingsDirty = 1;
    settings.check1 = YesNo(CheckBox1->isChecked());
}

void TOrvekMail3::BitBtn1Click() {
    MailState& state = mail_.state;
    // The count is raised before the check: presses one to five are checked, and the sixth rejects
    // the dialog.
    if (++state.mailPasswordAttempts > kMaxAttempts) {
        mail_.seam.Show(MailError("署名パスワードの入力は５回までです。", PromptIcon::Question));
        Edit1->clear();
        reject();
        return;
    }
    const std::string typed = S(Edit1->text());
    const std::string own = S(Edit2->text());
    // Empty fields are reported before any comparison is made, the private one first.
    if (typed.empty()) {
        mail_.seam.Show(MailError("非公開パスワードの入力がありません！", PromptIcon::Question));
    } else if (own.empty()) {
        mail_.seam.Show(MailError("公開パスワードの入力がありません！", PromptIcon::Question));
    } else if (PrivatePasswordMatches(typed, own)) {
        state.confirmedOwnPublicPassword = own;
        // A password that was only filled by the program is already saved, so only a person's edit
        // marks the settings dirty.
        if (state.ownPasswordEdited) {
            Settings& settings = State().settings;
            settings.settingsDirty = 1;
            settings.signPublicPassword = own;
        }
        accept();
        return;
    } else {
        // A password shorter than 8 characters never matches.
        mail_.seam.Show(MailError("パスワードが違います！", PromptIcon::Question));
    }
    // After every refusal the focus returns to the private password.
    Edit1->setFocus();
}

void TOrvekMail3::BitBtn2Click() {
    // Cancel clears the private password so it is not left in the field for the next showing.
    Edit1->clear();
    reject();
}

}  // namespace orvekan
