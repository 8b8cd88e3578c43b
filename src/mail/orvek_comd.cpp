/*
 * Dialog that edits the template of the send command kept in the settings. The constructor builds
 * the field and buttons, then FormCreate copies the current template into the field. OK writes the
 * field back to the settings and marks them for saving before closing; cancel closes and leaves
 * the settings as they were. The help button and F1 open the same help context.
 */
#include "mail/orvek_comd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <cstdint>
#include <tuple>

#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {

TOrvekComd::TOrvekComd(UiSeam& seam, QWidget* parent)
    : MailDialog(parent, "OrvekComd", "送信ｺﾏﾝﾄﾞ入力", 452, 112), seam_(seam) {
    Label1 = Place<QLabel>(this, "Label1", {12, 14, 100, 24}, Q("送信ｺﾏﾝﾄﾞ"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {12, 40, 428, 24});
    // No length limit; only what the settings file can hold.
    LimitField(Edit1, SIZE_MAX, FieldKind::Text);
    std::tie(BitBtn1, BitBtn2) = OkCancelButtons(168, 76);
    HelpBtn = Place<QPushButton>(this, "HelpBtn", {352, 76, 88, 28}, Q("ヘルプ(&H)"));
    // Not auto-default, so moving focus onto help does not make it the button that Enter presses.
    HelpBtn->setAutoDefault(false);

    connect(BitBtn1, &QPushButton::clicked, this, &TOrvekComd::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TOrvekComd::HelpBtnClick);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &TOrvekComd::HelpBtnClick);

    FormCreate();
}

void TOrvekComd::FormCreate() {
    const std::string& command = State().settings.mailSend;
    // An empty setting leaves the field blank.
    if (!command.empty()) Edit1->setText(Q(command));
}

void TOrvekComd::BitBtn1Click() {
    Settings& settings = State().settings;
    // The settings are marked for saving on every OK, even when the text is unchanged.
    settings.settingsDirty = 1;
    settings.mailSend = S(Edit1->text());
    accept();
}

void TOrvekComd::HelpBtnClick() { seam_.Help(HelpCommand::Context, kHelpContext); }

}  // namespace orvekan
