/*
 * A signing dialog that takes the private password and public password and passes them to
 * SignPress. Each time the program shows it, FormActivate clears the signature value and attempt
 * count in State().signing. It also sets CheckBox2 from settings.check1, refills the public
 * password when that is yes, and resets the edited flag. The outcome of the sign button decides
 * whether the dialog closes, stays open for a retry, or closes after signing. FormDeactivate
 * clears the private password when CheckBox1 is ticked. It runs on Cancel, on every done() and
 * when another application's window takes the focus.
 */
#include "screens/orvek_sign.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "screens/forms.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "screens/window_logic.h"
#include "store/program_state.h"

namespace orvekan {

Torveksign::Torveksign(Forms& forms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      forms_(forms) {
    setObjectName("orveksign");
    setWindowTitle(Q("文書への署名"));
    setFixedSize(372, 164);

    Label1 = Place<QLabel>(this, "Label1", {12, 14, 160, 22}, Q("あなたの非公開パスワード"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {176, 14, 100, 24});
    // The private password is masked; the public password is not.
    Edit1->setEchoMode(QLineEdit::Password);
    LimitField(Edit1, 8, FieldKind::PrivatePassword);

    Label2 = Place<QLabel>(this, "Label2", {12, 48, 160, 22}, Q("あなたの公開パスワード"));
    Edit2 = Place<QLineEdit>(this, "Edit2", {176, 48, 100, 24});
    LimitField(Edit2, 8, FieldKind::Ascii);

    CheckBox1 = Place<QCheckBox>(this, "CheckBox1", {12, 84, 170, 22}, Q("１文書毎に入力する"));
    // Ticked by default, so the private password is wiped whenever the dialog is left, unless the
    // user unticks this box.
    CheckBox1->setChecked(true);
    CheckBox2 = Place<QCheckBox>(this, "CheckBox2", {188, 84, 170, 22}, Q("公開ﾊﾟｽﾜｰﾄﾞを保存"));

    BitBtn1 = Place<QPushButton>(this, "BitBtn1", {100, 124, 80, 28}, Q("署名"));
    BitBtn1->setDefault(true);
    CancelBtn = Place<QPushButton>(this, "CancelBtn", {190, 124, 80, 28}, Q("キャンセル"));
    CancelBtn->setAutoDefault(false);
    HelpBtn = Place<QPushButton>(this, "HelpBtn", {280, 124, 80, 28}, Q("ヘルプ(&H)"));
    HelpBtn->setAutoDefault(false);

    // textChanged also fires on setText by the program, so the fills in FormCreate and
    // FormActivate set the flag too; FormActivate resets it afterwards.
    connect(Edit2, &QLineEdit::textChanged, this, &Torveksign::Edit2Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Torveksign::BitBtn1Click);
    // A tick set by the program counts like a click: both change `Check1`.
    connect(CheckBox2, &QCheckBox::toggled, this, &Torveksign::CheckBox2Click);
    connect(CancelBtn, &QPushButton::clicked, this, &Torveksign::CancelBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &Torveksign::HelpBtnClick);

    // FormCreate runs after the connections, so its fill sets signPassEdited_ until the first
    // FormActivate clears it.
    FormCreate();
}

void Torveksign::FormCreate() { Edit2->setText(Q(State().settings.signPublicPassword)); }

void Torveksign::FormActivate() {
    SigningState& signing = State().signing;
    const Settings& settings = State().settings;
    // Cleared on every showing, so a showing that ends without signing leaves no signature value
    // from an earlier one.
    signing.signatureValue.clear();
    signing.signAttempts = 0;
    Edit1->setFocus();
    // When check1 is yes, the stored public password overwrites whatever the field held; otherwise
    // the field keeps its previous text.
    if (IsYes(settings.check1)) {
        CheckBox2->setChecked(true);
        Edit2->setText(Q(State().settings.signPublicPassword));
    } else {
        CheckBox2->setChecked(false);
    }
    // Filling the field here is not an edit by the user.
    signPassEdited_ = false;
}

void Torveksign::FormDeactivate() {
    // With CheckBox1 unticked, the private password stays for the next document.
    if (CheckBox1->isChecked()) Edit1->clear();
}

void Torveksign::Edit2Change() { signPassEdited_ = true; }

void Torveksign::BitBtn1Click() {
    // The edited flag is passed along with both texts, so SignPress is told whether the public
    // password field changed since the dialog was shown.
    SignOutcome outcome = SignPress(State().signing, State().settings, S(Edit1->text()),
                                    S(Edit2->text()), signPassEdited_);
    if (outcome.message) forms_.seam.Show(*outcome.message);
    switch (outcome.kind) {
        case SignOutcome::Kind::Close:
            Edit1->clear();
            // Close clears the private password whether CheckBox1 is ticked or not.
            reject();
            break;
        case SignOutcome::Kind::Refused:
            // Refused keeps the dialog open and puts the cursor back in the private password field
            // for another try.
            Edit1->setFocus();
            break;
        case SignOutcome::Kind::Signed:
            if (CheckBox1->isChecked()) Edit1->clear();
            // The dialog has no result of its own: callers look at `SignatureValue`.
            reject();
            break;
    }
}

void Torveksign::CheckBox2Click() {
    Settings& settings = State().settings;
    // This runs on every change of the tick, including ones set by FormActivate, and marks the
    // settings as changed each time.
    settings.settingsDirty = 1;
    settings.check1 = YesNo(CheckBox2->isChecked());
}

void Torveksign::CancelBtnClick() {
    // reject() then runs done(), which calls FormDeactivate again; the second call only clears a
    // field that is already cleared when CheckBox1 is ticked.
    FormDeactivate();
    reject();
}

void Torveksign::HelpBtnClick() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }

void Torveksign::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only programmatic shows centre the dialog and reset the signing state.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

void Torveksign::done(int result) {
    // However the dialog closes (the close box too), it is left.
    FormDeactivate();
    QDialog::done(result);
}

void Torveksign::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Losing the keyboard to another window (not to a message box of our own) counts as
    // leaving the dialog.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        QApplication::activeModalWidget() == this) {
        // When a message box of this dialog is active, for example after a Refused outcome, the
        // active modal widget is that box, so the password the user is about to correct is kept.
        FormDeactivate();
    }
}

}  // namespace orvekan
