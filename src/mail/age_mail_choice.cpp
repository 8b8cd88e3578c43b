/*
 * Keeps the age check box and its hint in step with the recipient name field. The box is enabled
 * only when the age address book holds an entry for the typed name. Checking it disables the
 * dialog widgets that the age path does not carry, and remembers them so that unchecking
 * re-enables exactly those. Update runs on every toggle and on every edit of the name, and Refresh
 * reloads the book. EncryptInto reloads the book once more, then puts the armoured result into the
 * editor's cipher pane and onto the clipboard.
 */
#include "mail/age_mail_choice.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "mail/age_mail_encryption.h"
#include "mail/orvek_mail.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {

AgeMailChoice::AgeMailChoice(QLineEdit* recipientName, std::vector<QWidget*> notCarried,
                             QWidget* parent)
    : QWidget(parent), recipientName_(recipientName), notCarried_(std::move(notCarried)) {
    CheckBoxAge = Place<QCheckBox>(this, "CheckBoxAge", {0, 0, 160, 22}, Q("age形式で暗号化"));
    Hint = Place<QLabel>(this, "AgeHint", {0, 22, 348, 22});
    connect(CheckBoxAge, &QCheckBox::toggled, this, [this] { Update(); });
    connect(recipientName_, &QLineEdit::textChanged, this, [this] { Update(); });
    Refresh();
}

// The box must be enabled as well as checked, so a name without a book entry never selects age.
bool AgeMailChoice::Chosen() const { return CheckBoxAge->isEnabled() && CheckBoxAge->isChecked(); }

void AgeMailChoice::Refresh() {
    book_.Load(AgeRecipientBookPath(State().settings.homeDir));
    Update();
}

std::optional<std::string> AgeMailChoice::RecipientOfName() const {
    const std::string name = S(recipientName_->text());
    // An empty name is not looked up in the book; Update then disables the box.
    if (name.empty()) return std::nullopt;
    return book_.Find(name);
}

void AgeMailChoice::Update() {
    const bool offered = RecipientOfName().has_value();
    CheckBoxAge->setEnabled(offered);
    if (!offered && CheckBoxAge->isChecked()) {
        // Unchecking emits toggled, whose handler runs Update again with the box clear and
        // re-enables the switched-off widgets, so returning here avoids doing that twice.
        CheckBoxAge->setChecked(false);  // runs Update again
        return;
    }
    // A non-empty switchedOff_ means the widgets are already disabled, so a further name edit
    // while checked does not record them a second time.
    if (CheckBoxAge->isChecked() && switchedOff_.empty()) {
        for (QWidget* w : notCarried_) {
            // What is off already (compression without the archiver) stays off afterwards.
            if (w->testAttribute(Qt::WA_ForceDisabled)) continue;
            w->setEnabled(false);
            switchedOff_.push_back(w);
        }
    } else if (!CheckBoxAge->isChecked()) {
        // Only widgets that this class itself disabled are re-enabled; ones that were
        // force-disabled beforehand are left off.
        for (QWidget* w : switchedOff_) w->setEnabled(true);
        switchedOff_.clear();
    }
    const char* hint = !offered ? ""
                       : CheckBoxAge->isChecked()
                           ? "文書タイトル・発信者名・署名・圧縮は使えません。"
                           : "この宛先には age の受取人が登録されています。";
    Hint->setText(Q(hint));
}

void AgeMailChoice::EncryptInto(TOrvekMail& editor, UiSeam& seam) {
    // Read again: the address-book window may have changed the recipient since.
    book_.Load(AgeRecipientBookPath(State().settings.homeDir));
    const std::string name = S(recipientName_->text());
    const std::optional<std::string> text = RecipientOfName();
    // A book entry that does not parse as an age recipient is treated the same as having no entry.
    const std::optional<AgeRecipient> recipient = text ? ParseAgeRecipient(*text) : std::nullopt;
    if (!recipient) {
        seam.Message("'" + name + "' には age の受取人が登録されていません。", kCaptionError,
                     PromptIcon::Question);
        return;
    }
    std::string cipher;
    const AgeStatus status = EncryptMailAsAge(editor.PlainText(), *recipient, cipher);
    if (status != AgeStatus::kOk) {
        const char* why =
            status == AgeStatus::kBadRecipient
                ? "宛先の age の受取人 (age1...) は使えない鍵のため、暗号化できません。"
                : "age形式で暗号化できません。";
        seam.Message(why, kCaptionError, PromptIcon::Exclamation);
        return;
    }
    // The cipher pane is replaced only on success; each failure returns earlier and leaves both
    // panes untouched.
    editor.RichEdit2->setPlainText(Q(cipher));
    editor.RichEdit2->setFocus();
    editor.RichEdit2->selectAll();
    // The clipboard receives the pane's text as read back through CipherText, not the raw cipher
    // string.
    seam.SetClipboardText(editor.CipherText());
}

}  // namespace orvekan
