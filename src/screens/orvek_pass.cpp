/*
 * A dialog that turns a typed private password into a public password and stores it as the user's
 * own once it is confirmed. On first start FormCreate hides the current-password row. Each time
 * the program shows the dialog, it is centred and FormActivate resets the attempt counter and the
 * remembered result, then opens context help. Button1Click passes the counter and the private text
 * to CalculatePress and acts on the kind of outcome it returns. OKBtnClick checks the fields
 * against the remembered result before it writes State().startup.ownPublicPassword. Every way of
 * closing passes through done() into FormClose, so each showing starts with empty fields.
 */
#include "screens/orvek_pass.h"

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

TOrvekPass::TOrvekPass(Forms& forms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      forms_(forms) {
    setObjectName("OrvekPass");
    setWindowTitle(Q("公開パスワードの算出"));
    setFixedSize(432, 292);

    Label1 = Place<QLabel>(this, "Label1", {12, 10, 408, 18},
        Q("（非公開ﾊﾟｽﾜｰﾄﾞを入力し、「算出」ボタンをクリックすると算出されます。）"));

    Label2 = Place<QLabel>(this, "Label2", {12, 40, 150, 22}, Q("新しい非公開パスワード"));
    Edit2 = Place<QLineEdit>(this, "Edit2", {166, 40, 100, 24});
    // Both password fields that take input are capped at 8 characters.
    LimitField(Edit2, 8, FieldKind::PrivatePassword);

    Button1 = Place<QPushButton>(this, "Button1", {282, 39, 80, 26}, Q("算  出"));
    Button1->setAutoDefault(false);

    Label3 = Place<QLabel>(this, "Label3", {12, 74, 150, 22}, Q("あなたの公開パスワード"));
    Edit3 = Place<QLineEdit>(this, "Edit3", {166, 74, 100, 24});
    LimitField(Edit3, 8, FieldKind::Ascii);

    Label5 = Place<QLabel>(this, "Label5", {12, 108, 150, 22}, Q("現在の公開パスワード"));
    Edit4 = Place<QLineEdit>(this, "Edit4", {166, 108, 100, 24});
    // Edit4 only displays a value; its text is set only by ShowCurrentPublicPassword.
    Edit4->setEnabled(false);
    LimitField(Edit4, 8, FieldKind::Ascii);

    // This label needs word wrap, a margin and its own palette, so it is set up by hand rather
    // than through Place.
    Label4 = new QLabel(
        Q("重要！  非公開パスワードは、暗号ﾌｧｲﾙを復号化するための大事なパスワードです。"
          "他人に知られないように大切に記憶してください。公開パスワードは、他の人があなた宛て"
          "に暗号化するときに使用しますので、教えてもかまいません。どこかに記録してください。"
          "(ﾍﾙﾌﾟ参照)"),
        this);
    Label4->setObjectName("Label4");
    Label4->setGeometry(12, 142, 408, 96);
    Label4->setWordWrap(true);
    Label4->setMargin(6);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without autoFillBackground the palette's Window colour is not painted, and the silver
    // background would not show.
    Label4->setAutoFillBackground(true);
    QPalette warning = Label4->palette();
    warning.setColor(QPalette::Window, QColor(192, 192, 192));  // silver
    warning.setColor(QPalette::WindowText, QColor(255, 0, 0));  // red
    Label4->setPalette(warning);

    OKBtn = Place<QPushButton>(this, "OKBtn", {160, 252, 80, 28}, Q("OK"));
    CancelBtn = Place<QPushButton>(this, "CancelBtn", {250, 252, 80, 28}, Q("キャンセル"));
    CancelBtn->setAutoDefault(false);
    BitBtn1 = Place<QPushButton>(this, "BitBtn1", {340, 252, 80, 28}, Q("ヘルプ(&H)"));
    BitBtn1->setAutoDefault(false);
    // OK is the default button, so Enter confirms; the other buttons have autoDefault off, so
    // giving them focus does not take Enter over.
    OKBtn->setDefault(true);

    connect(Button1, &QPushButton::clicked, this, &TOrvekPass::Button1Click);
    connect(OKBtn, &QPushButton::clicked, this, &TOrvekPass::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TOrvekPass::BitBtn1Click);

    // FormCreate runs only once, here, so the row is hidden only on the first showing; FormClose
    // shows it again afterwards.
    FormCreate();
}

void TOrvekPass::FormCreate() {
    // At a first start there is no current public password to show.
    if (State().startup.setupPending == 1) {
        Label5->hide();
        Edit4->hide();
    }
}

void TOrvekPass::FormActivate() {
    // Each showing gives CalculatePress a counter that starts from zero.
    calcAttempts_ = 0;
    lastCalculated_.clear();
    OKBtn->setFocus();
    forms_.seam.Help(HelpCommand::Context, kHelpContext);
    // The help opens beside the dialog, never over it.
    raise();
    activateWindow();
}

void TOrvekPass::Button1Click() {
    CalcOutcome outcome = CalculatePress(calcAttempts_, S(Edit2->text()));
    // The message is shown before the outcome is acted on, so it still appears when the outcome
    // closes the dialog.
    if (outcome.message) forms_.seam.Show(*outcome.message);
    switch (outcome.kind) {
        case CalcOutcome::Kind::Close:
            // reject() runs through done(), so FormClose clears the fields.
            reject();
            break;
        case CalcOutcome::Kind::Refused:
            // A refusal clears any earlier result, so an old public password is never left beside
            // a new private one.
            Edit3->clear();
            break;
        case CalcOutcome::Kind::Calculated:
            Edit3->setText(Q(outcome.publicPassword));
            // OKBtnClick compares the fields against this remembered value through
            // ConfirmPublicPassword.
            lastCalculated_ = outcome.publicPassword;
            break;
    }
}

void TOrvekPass::OKBtnClick() {
    // A returned message means the values were refused; the dialog stays open with the fields as
    // they were typed.
    if (auto message = ConfirmPublicPassword(S(Edit2->text()), S(Edit3->text()), lastCalculated_)) {
        forms_.seam.Show(*message);
        return;
    }
    // The own public password is written only after the check has passed, and it is taken from the
    // field itself.
    State().startup.ownPublicPassword = S(Edit3->text());
    accept();
}

void TOrvekPass::BitBtn1Click() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }

void TOrvekPass::FormClose() {
    // This undoes the hide done by FormCreate on first start, so later showings include the row.
    Label5->show();
    Edit4->show();
    Edit2->clear();
    Edit3->clear();
    lastCalculated_.clear();
}

void TOrvekPass::ShowCurrentPublicPassword(const std::string& publicPassword) {
    // This shows the row even when FormCreate hid it on first start.
    Label5->show();
    Edit4->show();
    Edit4->setText(Q(publicPassword));
}

void TOrvekPass::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

void TOrvekPass::done(int result) {
    // Accept, reject and the close box all end in done(), so FormClose runs on every close, before
    // QDialog::done hides the dialog.
    FormClose();
    QDialog::done(result);
}

}  // namespace orvekan
