/*
 * Builds the mail encryption dialog and runs the encryption. The constructor lays out the widgets,
 * wires the buttons and calls FormCreate to prefill from saved settings. The address-book button
 * sets awaitingPick_, and the next reactivation goes through changeEvent to FormActivate, which
 * copies the picked recipient in. OK calls Encrypt and then wipes the mail work files. Encrypt
 * either hands off to the age choice or does the checks itself: CP932, saving the plain pane, the
 * public password and optional signing. It then calls EncryptFile and puts the result in the
 * cipher pane and on the clipboard.
 */
#include "mail/orvek_mail1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <tuple>

#include "engine/password.h"
#include "engine/pipelines.h"
#include "mail/age_mail_choice.h"
#include "mail/mail_forms.h"
#include "mail/mail_logic.h"
#include "mail/mail_work_files.h"
#include "mail/orvek_mail.h"
#include "screens/add_book.h"
#include "screens/forms.h"
#include "screens/orvek_sign.h"
#include "screens/widget_support.h"
#include "screens/window_logic.h"
#include "store/program_state.h"

namespace orvekan {

TOrvekMail1::TOrvekMail1(MailForms& mail, QWidget* parent)
    : MailDialog(parent, "OrvekMail1", "メール暗号化", 372, 300), mail_(mail) {
    // Each row ties a label and an edit member to their names, caption, field width and length
    // limit, so the loop below can assign the members through the pointers.
    struct Row {
        QLabel** label;
        QLineEdit** edit;
        const char* labelName;
        const char* editName;
        const char* caption;
        int width;
        size_t bytes;
        FieldKind kind;
    };
    const Row rows[] = {
        {&Label1, &Edit1, "Label1", "Edit1", "文書タイトル", 210, 30, FieldKind::Text},
        {&Label2, &Edit2, "Label2", "Edit2", "From:(発信者名)", 210, 30, FieldKind::Text},
        {&Label3, &Edit3, "Label3", "Edit3", "To  :(宛先名)", 160, 30, FieldKind::Text},
        {&Label4, &Edit4, "Label4", "Edit4", "公開ﾊﾟｽﾜｰﾄﾞ", 100, 8, FieldKind::Ascii},
    };
    // The rows start at y 14 and step by 34: 14, 48, 82, 116. That puts Button1 at y 81 beside
    // Edit3, whose width of 160 ends at x 300, just left of the button at 306.
    int y = 14;
    for (const Row& r : rows) {
        *r.label = Place<QLabel>(this, r.labelName, {12, y, 126, 24}, Q(r.caption));
        *r.edit = Place<QLineEdit>(this, r.editName, {140, y, r.width, 24});
        // The fourth row, the public password, gets a limit of 8 of kind Ascii; the name and title
        // rows get 30 of kind Text.
        LimitField(*r.edit, r.bytes, r.kind);
        y += 34;
    }
    Button1 = Place<QPushButton>(this, "Button1", {306, 81, 44, 26}, Q("参照"));
    // Without this, Qt makes a focused push button in a dialog the default, so pressing Enter
    // could open the address book.
    Button1->setAutoDefault(false);

    GroupBox1 = Place<QGroupBox>(this, "GroupBox1", {12, 152, 168, 52}, Q("文書に署名"));
    CheckBox7 = Place<QCheckBox>(GroupBox1, "CheckBox7", {12, 22, 140, 22}, Q("署名する"));
    GroupBox2 = Place<QGroupBox>(this, "GroupBox2", {192, 152, 168, 52}, Q("ファイル圧縮"));
    CheckBox8 = Place<QCheckBox>(GroupBox2, "CheckBox8", {12, 22, 140, 22}, Q("圧縮する"));

    AgeChoice = Place<AgeMailChoice>(this, "AgeChoice", {12, 212, 348, 44}, Edit3,
                                     std::vector<QWidget*>{Edit1, Edit2, Edit4, CheckBox7, CheckBox8});
    std::tie(BitBtn1, BitBtn2) = OkCancelButtons(96, 258);

    connect(Button1, &QPushButton::clicked, this, &TOrvekMail1::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TOrvekMail1::BitBtn1Click);
    // Cancel rejects directly, without calling Encrypt or wiping work files.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Called last because it sets CheckBox7, Edit2 to Edit4 and CheckBox8, which must already
    // exist.
    FormCreate();
}

void TOrvekMail1::FormCreate() {
    const StartupState& startup = State().startup;
    const Settings& settings = State().settings;
    // The sign box follows check9, the sender name needs check1, and the recipient's name and
    // public password need check2; each is filled only when the saved value is non-empty.
    CheckBox7->setChecked(IsYes(settings.check9));
    if (!settings.senderName.empty() && IsYes(settings.check1)) {
        Edit2->setText(Q(settings.senderName));
    }
    if (IsYes(settings.check2)) {
        if (!settings.recipientName.empty()) Edit3->setText(Q(settings.recipientName));
        if (!settings.recipientPublicPassword.empty()) {
            Edit4->setText(Q(settings.recipientPublicPassword));
        }
    }
    // When no archiver is available, compression is unticked and locked, so EncryptFile is then
    // always called with compress false.
    if (startup.archiverAvailable == 0) {
        CheckBox8->setChecked(false);
        CheckBox8->setEnabled(false);
    }
}

void TOrvekMail1::FormActivate() {
    const AddressBookPickState& picks = State().addressBook;
    // Only non-empty picks overwrite the fields, so an empty pick keeps what was typed.
    if (!picks.pickedName.empty()) Edit3->setText(Q(picks.pickedName));
    if (!picks.pickedPublicPassword.empty()) Edit4->setText(Q(picks.pickedPublicPassword));
    AgeChoice->Refresh();
    Edit1->setFocus();
}

void TOrvekMail1::Button1Click() {
    // The address book reads shared state; this marks the pick as requested from this dialog
    // before the book is shown.
    State().addressBook.addressBookPicks = 1;
    // Without this flag, every reactivation of the dialog would reload the pick over the fields.
    awaitingPick_ = true;
    mail_.forms.AddBook->show();
    mail_.forms.AddBook->raise();
    mail_.forms.AddBook->activateWindow();
}

void TOrvekMail1::changeEvent(QEvent* event) {
    MailDialog::changeEvent(event);
    // Coming back from the address book brings the entry picked there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && awaitingPick_) {
        // Cleared before FormActivate, so one opening of the address book reloads the fields only
        // once.
        awaitingPick_ = false;
        FormActivate();
    }
}

void TOrvekMail1::BitBtn1Click() {
    // The work files are wiped and the dialog closes whether Encrypt finished or returned early.
    Encrypt();
    WipeMailWorkFiles(mail_.seam);
    accept();
}

void TOrvekMail1::Encrypt() {
    TOrvekMail& editor = *mail_.OrvekMail;
    // The age path skips everything below: the CP932 check, the password checks and signing.
    if (AgeChoice->Chosen()) return AgeChoice->EncryptInto(editor, mail_.seam);
    // Japanese Windows peers read CP932 only: a character it cannot hold would make the whole
    // mail UTF-8, unreadable there. The person decides, going back by default.
    const std::string unholdable = UnholdableInCp932(editor.PlainText());
    if (!unholdable.empty()) {
        PromptMessage question{
            "本文に Shift-JIS (CP932) で表せない文字があります: " + unholdable +
                "\r\nこのまま暗号化すると本文は UTF-8 になり、日本語版 Windows の相手は読めません。"
                "\r\n\r\nUTF-8 のまま暗号化しますか？\r\n（いいえ: 戻って文字を直します）",
            kCaptionConfirm, PromptIcon::Question, PromptButtons::YesNo, true};
        // With this set, pressing Enter answers No, which sends the person back to the text.
        question.declineByDefault = true;
        if (mail_.seam.Show(question) != PromptAnswer::Yes) {
            // Any answer other than Yes leaves encryption and shows the first character that CP932
            // cannot hold.
            editor.ShowFirstUnholdable();
            return;
        }
    }
    // The plain pane goes to the work file first, because EncryptFile reads its input from
    // MailPlainPath.
    if (!editor.SavePaneTo(editor.RichEdit1, MailPlainPath())) return;
    const std::string toPublic = S(Edit4->text());
    // An empty field yields the given message; any other problem comes back from
    // TypedPasswordProblem as its own message.
    if (auto problem = TypedPasswordProblem(toPublic, "パスワードの入力がありません！")) {
        mail_.seam.Show(*problem);
        return;
    }
    // No private password derives any other text: the recipient could never read the mail.
    if (!IsPublicPasswordText(toPublic)) {
        mail_.seam.Show(MailError("公開パスワードは、半角の「0」～「z」の８文字です。", PromptIcon::Question));
        return;
    }
    SigningState& signing = State().signing;
    if (CheckBox7->isChecked()) {
        mail_.seam.RunModal(*mail_.forms.orveksign);
        // After the signing dialog closes, a count above kMaxSignAttempts means the signature was
        // refused, so no mail is made.
        if (signing.signAttempts > kMaxSignAttempts) {
            mail_.seam.Show(MailError("署名が違うため、暗号化できません。", PromptIcon::Question));
            return;
        }
        // Signing was cancelled: the person asked for a signed mail, so none is made unsigned.
        if (signing.signatureValue.empty()) return;
    } else {
        // Clearing this keeps a signature from an earlier signed mail from being passed as the
        // signer of an unsigned one.
        signing.signatureValue.clear();
    }

    EncryptStatus status;
    {
        // The wait cursor lives only for this block, so it is gone before any message box below.
        WaitCursor wait(mail_.seam);
        const PipelineContext context{State().startup.programDir, {}};
        status = EncryptFile(context, {.inputPath = MailPlainPath(),
                                       .textPath = MailCipherPath(),
                                       .title = S(Edit1->text()),
                                       .fromName = S(Edit2->text()),
                                       .toName = S(Edit3->text()),
                                       .toPublicPassword = toPublic,
                                       .signerPublicPassword = signing.signatureValue,
                                       .compress = CheckBox8->isChecked()});
    }
    switch (status) {
        case EncryptStatus::kOk:
            // A failed load stops here, so nothing reaches the clipboard.
            if (!editor.LoadPaneFrom(editor.RichEdit2, MailCipherPath())) return;
            editor.RichEdit2->setFocus();
            editor.RichEdit2->selectAll();
            // An empty cipher pane is reported instead of clearing the clipboard with empty text.
            if (editor.CipherText().empty()) {
                mail_.seam.Show(MailError("暗号テキストがありません。", PromptIcon::Exclamation));
            } else {
                mail_.seam.SetClipboardText(editor.CipherText());
            }
            break;
        case EncryptStatus::kCompressFailed:
            mail_.seam.Show(MailError("ファイルの圧縮を失敗しました。", PromptIcon::Exclamation));
            break;
        case EncryptStatus::kDiskFull:
            mail_.seam.Show(MailError(kDiskFullText, PromptIcon::Exclamation));
            break;
        // Every status not handled above is reported as a file open error.
        default:
            mail_.seam.Show(MailError("ファイルのオープンエラーにより暗号化できません。",
                                      PromptIcon::Exclamation));
            break;
    }
}

}  // namespace orvekan
