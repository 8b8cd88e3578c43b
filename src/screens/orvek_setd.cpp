/*
 * A dialog for the three output folders: encryption, decryption and mail. Each row has a label, an
 * edit field and a browse button, all built by one lambda. Each time the program shows the dialog,
 * FormActivate reloads the fields from State().settings. A browse button runs the shared directory
 * dialog modally and copies its result into that row's field. OK checks all three texts with
 * CheckDirectoryFields and applies them with ApplyDirectorySettings only when nothing is refused.
 */
#include "screens/orvek_setd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "common/file_name.h"
#include "screens/forms.h"
#include "screens/orvek_dir.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "screens/window_logic.h"
#include "store/program_state.h"

namespace orvekan {

Torveksetd::Torveksetd(Forms& forms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      forms_(forms) {
    setObjectName("orveksetd");
    setWindowTitle(Q("ﾃﾞｨﾚｸﾄﾘｨ設定"));
    setFixedSize(398, 173);

    // The lambda takes the member pointers by reference, so it sets the members themselves. The
    // button sits one pixel higher and is two pixels taller than the field, so it frames it: for
    // y=14 the field spans 14–38 and the button 13–39.
    auto row = [this](int y, const char* label, const char* name, QLabel*& l, QLineEdit*& e,
                      QPushButton*& b, const char* labelName, const char* buttonName) {
        l = Place<QLabel>(this, labelName, {10, y, 100, 24}, Q(label));
        e = Place<QLineEdit>(this, name, {112, y, 210, 24});
        b = Place<QPushButton>(this, buttonName, {328, y - 1, 60, 26}, Q("参照"));
        b->setAutoDefault(false);
    };
    // The rows are 36 pixels apart, at y = 14, 50 and 86.
    row(14, "暗号化出力場所", "edit1", Label1, edit1, Button1, "Label1", "Button1");
    row(50, "復号化出力場所", "Edit2", Label2, Edit2, Button2, "Label2", "Button2");
    row(86, "メール出力場所", "Edit3", Label3, Edit3, Button3, "Label3", "Button3");

    OKBtn = Place<QPushButton>(this, "OKBtn", {128, 132, 80, 28}, Q("OK"));
    OKBtn->setDefault(true);
    CancelBtn = Place<QPushButton>(this, "CancelBtn", {218, 132, 80, 28}, Q("キャンセル"));
    CancelBtn->setAutoDefault(false);
    HelpBtn = Place<QPushButton>(this, "HelpBtn", {308, 132, 80, 28}, Q("ヘルプ(&H)"));
    HelpBtn->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &Torveksetd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Torveksetd::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Torveksetd::Button3Click);
    connect(OKBtn, &QPushButton::clicked, this, &Torveksetd::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &Torveksetd::HelpBtnClick);
}

void Torveksetd::FormActivate() {
    const Settings& s = State().settings;
    // The fields are reloaded on every showing, so edits left behind by Cancel do not come back.
    edit1->setText(Q(s.encryptDirDefault));
    Edit2->setText(Q(s.decryptDirDefault));
    Edit3->setText(Q(s.mailDir));
}

void Torveksetd::Browse(QLineEdit* field) {
    // The browse dialog opens where it was left last time.
    Torvekdir& dir = *forms_.orvekdir;
    // If the browse dialog is cancelled, the field keeps its text.
    if (forms_.seam.RunModal(dir) != QDialog::Accepted) return;
    // The field gets the chosen directory with a trailing slash added by WithTrailingSlash.
    field->setText(Q(WithTrailingSlash(dir.Directory())));
}

void Torveksetd::Button1Click() { Browse(edit1); }
void Torveksetd::Button2Click() { Browse(Edit2); }
void Torveksetd::Button3Click() { Browse(Edit3); }

void Torveksetd::OKBtnClick() {
    // All three fields are checked together; on a refusal its message is shown and the dialog
    // stays open.
    if (auto refusal = CheckDirectoryFields(S(edit1->text()), S(Edit2->text()), S(Edit3->text()))) {
        forms_.seam.Show(*refusal);
        return;
    }
    // The texts are read again from the fields and reach the settings only after the check has
    // passed.
    ApplyDirectorySettings(State().settings, S(edit1->text()), S(Edit2->text()), S(Edit3->text()));
    accept();
}

void Torveksetd::HelpBtnClick() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }

void Torveksetd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore, neither re-centre the dialog nor reload the fields.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

}  // namespace orvekan
