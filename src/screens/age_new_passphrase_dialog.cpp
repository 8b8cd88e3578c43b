/*
 * Asks twice for a new passphrase and accepts it only when it is non-empty and both entries match.
 * OK is wired to OKBtnClick, not to accept, so any refusal keeps the dialog open. On a refusal
 * both fields are emptied and focus returns to the first field, so the pair is typed again.
 * Passphrase reads the first field after acceptance, and Clear empties both fields.
 */
#include "screens/age_new_passphrase_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "screens/ui_seam.h"
#include "screens/widget_support.h"

namespace orvekan {

AgeNewPassphraseDialog::AgeNewPassphraseDialog(UiSeam& seam, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      seam_(seam) {
    setObjectName("AgeNewPassphrase");
    setWindowTitle(Q("パスフレーズの設定"));
    setFixedSize(372, 172);

    Label3 = Place<QLabel>(
        this, "Label3", {12, 8, 348, 36},
        Q("age形式のファイルを開くパスフレーズです。受け取る人に、別の方法で伝えてください。"));
    Label3->setWordWrap(true);
    Label1 = Place<QLabel>(this, "Label1", {12, 52, 120, 24}, Q("パスフレーズ"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {136, 52, 224, 24});
    Label2 = Place<QLabel>(this, "Label2", {12, 86, 120, 24}, Q("もう一度入力"));
    Edit2 = Place<QLineEdit>(this, "Edit2", {136, 86, 224, 24});
    for (QLineEdit* e : {Edit1, Edit2}) e->setEchoMode(QLineEdit::Password);

    OKBtn = Place<QPushButton>(this, "OKBtn", {190, 130, 80, 28}, Q("OK"));
    OKBtn->setDefault(true);
    CancelBtn = Place<QPushButton>(this, "CancelBtn", {280, 130, 80, 28}, Q("キャンセル"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &AgeNewPassphraseDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void AgeNewPassphraseDialog::OKBtnClick() {
    // Every refusal shows its message, then resets both fields, so a half-matching pair never
    // stays on screen.
    const auto refuse = [this](const char* text) {
        seam_.Message(text, kCaptionError, PromptIcon::Question);
        Edit1->clear();
        Edit2->clear();
        Edit1->setFocus();
    };
    // The empty check comes first; two empty fields would otherwise match and pass the second
    // check.
    if (Edit1->text().isEmpty()) return refuse("パスフレーズの入力がありません！");
    if (Edit1->text() != Edit2->text())
        return refuse("パスフレーズが一致しません。もう一度入力してください。");
    accept();
}

std::string AgeNewPassphraseDialog::Passphrase() const { return S(Edit1->text()); }

void AgeNewPassphraseDialog::Clear() {
    Edit1->clear();
    Edit2->clear();
}

void AgeNewPassphraseDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the first field only on shows the program requests, not on spontaneous ones.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        Edit1->setFocus();
    }
}

}  // namespace orvekan
