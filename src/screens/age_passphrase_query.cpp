/*
 * Asks once for the passphrase of an age file or another item being opened. AskFor builds the
 * dialog, runs it modally through the seam and returns the text only when the dialog was accepted
 * with a non-empty entry. Ask wraps PathName of a path in single quotes and passes it on. The
 * field is emptied before the dialog leaves scope, whatever the answer.
 */
#include "screens/age_passphrase_query.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/file_name.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"

namespace orvekan {

TAgePassphraseQuery::TAgePassphraseQuery(const std::string& what, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("AgePassphraseQuery");
    setWindowTitle(Q("パスフレーズ"));
    setFixedSize(420, 150);

    Label1 = Place<QLabel>(this, "Label1", {12, 12, 396, 22},
                           Q("パスフレーズで暗号化された age 形式のデータです。"));
    Label2 = Place<QLabel>(this, "Label2", {12, 36, 396, 22});
    // Long names are cut in the middle, where they differ least.
    Label2->setText(Label2->fontMetrics().elidedText(Q(what), Qt::ElideMiddle, 396));
    Label2->setToolTip(Q(what));
    Label3 = Place<QLabel>(this, "Label3", {12, 70, 90, 24}, Q("パスフレーズ"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {104, 70, 304, 24});
    Edit1->setEchoMode(QLineEdit::Password);

    OKBtn = Place<QPushButton>(this, "OKBtn", {144, 110, 80, 28}, Q("OK"));
    OKBtn->setDefault(true);
    // OK starts disabled because the field starts empty; the textChanged handler below enables it.
    OKBtn->setEnabled(false);
    CancelBtn = Place<QPushButton>(this, "CancelBtn", {234, 110, 80, 28}, Q("キャンセル"));
    CancelBtn->setAutoDefault(false);

    // An empty passphrase opens nothing: OK waits for one.
    connect(Edit1, &QLineEdit::textChanged, this, [this]() { OKBtn->setEnabled(!Edit1->text().isEmpty()); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<std::string> TAgePassphraseQuery::Ask(UiSeam& seam, const std::string& path, QWidget* parent) {
    return AskFor(seam, "'" + std::string(PathName(path)) + "'", parent);
}

std::optional<std::string> TAgePassphraseQuery::AskFor(UiSeam& seam, const std::string& what, QWidget* parent) {
    TAgePassphraseQuery dialog(what, parent);
    // An accepted dialog with an empty field still gives nullopt, just like a cancel.
    const bool accepted = seam.RunModal(dialog) == QDialog::Accepted && !dialog.Edit1->text().isEmpty();
    std::optional<std::string> passphrase;
    if (accepted) passphrase = S(dialog.Edit1->text());
    // The passphrase is wiped from the widget, so the returned optional is its only copy.
    dialog.Edit1->clear();
    return passphrase;
}

}  // namespace orvekan
