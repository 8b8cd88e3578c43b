/*
 * Implements UiSeam with Qt widgets. MakeMessageBox and MakeChoiceBox build boxes from BoxButtons,
 * which maps each button kind to its Qt id, caption and answer. Show and Choose run these boxes
 * and map the pressed button back through the same table. The file, font and folder pickers return
 * nullopt when cancelled, and every dialog takes the window in use from DialogParent as its
 * parent. Help creates one help window on first use and keeps it in help_.
 */
#include "screens/qt_ui_seam.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "screens/help_window.h"
#include "screens/widget_support.h"

namespace orvekan {
namespace {

// The open modal dialog comes first, so a box asked from inside a dialog sits over it; otherwise
// the active window is used, which may be null.
QWidget* DialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::None: return QMessageBox::NoIcon;
        case PromptIcon::Information: return QMessageBox::Information;
        case PromptIcon::Question: return QMessageBox::Question;
        case PromptIcon::Exclamation: return QMessageBox::Warning;
        case PromptIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

std::string QtFileFilter(const std::string& pairs) {
    const QStringList parts = Q(pairs).split('|');
    QStringList filters;
    // Parts are taken in pairs of description and patterns, and a last part without a partner is
    // dropped. For example, "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // The input separates patterns with ';', but Qt's filter separates them with spaces.
        patterns.replace(';', ' ');
        const QString description = parts[i].trimmed();
        // "暗号化ﾌｧｲﾙ１ (*.cry)" names its patterns already.
        filters << (description.endsWith("(" + patterns + ")")
                        ? description
                        : description + " (" + patterns + ")");
    }
    return filters.join(";;").toStdString();
}

QtUiSeam::QtUiSeam() = default;
QtUiSeam::~QtUiSeam() = default;

namespace {

struct BoxButton {
    QMessageBox::StandardButton id;
    const char* text;
    PromptAnswer answer;
};

// The order here is the order of the buttons in the box; the first is the default unless
// declineByDefault moves it.
std::vector<BoxButton> BoxButtons(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::Ok:
            return {{QMessageBox::Ok, "OK", PromptAnswer::Ok}};
        case PromptButtons::OkCancel:
            return {{QMessageBox::Ok, "OK", PromptAnswer::Ok},
                    {QMessageBox::Cancel, "キャンセル", PromptAnswer::Cancel}};
        case PromptButtons::YesNo:
            return {{QMessageBox::Yes, "はい(&Y)", PromptAnswer::Yes},
                    {QMessageBox::No, "いいえ(&N)", PromptAnswer::No}};
        case PromptButtons::YesNoCancel:
            return {{QMessageBox::Yes, "はい(&Y)", PromptAnswer::Yes},
                    {QMessageBox::No, "いいえ(&N)", PromptAnswer::No},
                    {QMessageBox::Cancel, "キャンセル", PromptAnswer::Cancel}};
    }
    return {{QMessageBox::Ok, "OK", PromptAnswer::Ok}};
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const PromptMessage& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(BoxIcon(message.icon), Q(message.caption),
                                             Q(message.text), QMessageBox::NoButton, parent);
    const std::vector<BoxButton> buttons = BoxButtons(message.buttons);
    for (const BoxButton& b : buttons) {
        // Adding by standard id keeps the id that exec returns, while setText gives the button its
        // caption.
        box->addButton(b.id)->setText(QString::fromUtf8(b.text));
    }
    box->setDefaultButton(buttons.front().id);
    // The default moves to the button whose answer is the one DeclineAnswer gives, so Enter picks
    // it; with no such button the first stays default.
    if (message.declineByDefault) {
        const PromptAnswer careful = DeclineAnswer(message.buttons);
        for (const BoxButton& b : buttons) {
            if (b.answer == careful) box->setDefaultButton(b.id);
        }
    }
    return box;
}

PromptAnswer QtUiSeam::Show(const PromptMessage& message) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(message, DialogParent());
    const int pressed = box->exec();
    // exec returns the standard id of the pressed button, so anything not in the table means the
    // box was closed without one.
    for (const BoxButton& b : BoxButtons(message.buttons)) {
        if (pressed == b.id) return b.answer;
    }
    // Closed with Escape or the window's close box: the safe answer.
    return message.buttons == PromptButtons::YesNo ? PromptAnswer::No
           : message.buttons == PromptButtons::Ok  ? PromptAnswer::Ok
                                                   : PromptAnswer::Cancel;
}

std::unique_ptr<QMessageBox> MakeChoiceBox(const ChoiceQuestion& question, QWidget* parent) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(question.message, parent);
    if (!question.detail.empty()) box->setInformativeText(Q(question.detail));
    for (size_t i = 0; i < question.extraButtons.size(); ++i) {
        // ActionRole buttons come after the message's own, and the index in choiceExtra is how
        // Choose tells which one was clicked.
        QPushButton* b = box->addButton(Q(question.extraButtons[i]), QMessageBox::ActionRole);
        b->setProperty("choiceExtra", static_cast<int>(i));
        // With escapeExtra matching an index, Escape clicks that extra button; any other value
        // sets no escape button here.
        if (static_cast<int>(i) == question.escapeExtra) box->setEscapeButton(b);
    }
    return box;
}

Choice QtUiSeam::Choose(const ChoiceQuestion& question) {
    std::unique_ptr<QMessageBox> box = MakeChoiceBox(question, DialogParent());
    box->exec();
    const PromptAnswer careful = DeclineAnswer(question.message.buttons);
    // The close box counts as Escape.
    QAbstractButton* clicked = box->clickedButton();
    // Nothing clicked gives the declining answer with escapeExtra, the same result as clicking
    // that extra button.
    if (!clicked) return Choice{careful, question.escapeExtra};
    const QVariant extra = clicked->property("choiceExtra");
    // An extra button answers with its index plus the declining answer, so callers read the choice
    // from the index.
    if (extra.isValid()) return Choice{careful, extra.toInt()};
    for (const BoxButton& b : BoxButtons(question.message.buttons)) {
        // -1 marks that no extra button was chosen.
        if (clicked == box->button(b.id)) return Choice{b.answer, -1};
    }
    return Choice{careful, -1};
}

namespace {

using FileDialogFunction = QString (*)(QWidget*, const QString&, const QString&, const QString&,
                                       QString*, QFileDialog::Options);

// The open and save dialogs take the same request: start folder and name, filters and the
// filter chosen first.
std::optional<std::string> AskFileName(FileDialogFunction dialog, const FileDialogRequest& r) {
    QString dir = Q(r.directory);
    // The start name is joined onto the folder: "/data" and "a.cry" give "/data/a.cry". Without a
    // folder, the name is used alone.
    if (!r.fileName.empty()) dir = dir.isEmpty() ? Q(r.fileName) : dir + "/" + Q(r.fileName);
    const QStringList filters = Q(QtFileFilter(r.filter)).split(";;", Qt::SkipEmptyParts);
    // filterIndex counts from 1; 0, or an index past the list, leaves no filter selected.
    QString selected = (r.filterIndex >= 1 && r.filterIndex <= filters.size())
                           ? filters[r.filterIndex - 1]
                           : QString();
    const QString name = dialog(DialogParent(), Q(r.caption), dir, filters.join(";;"), &selected,
                                QFileDialog::Options());
    // The dialog returns an empty name when it is cancelled.
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

}  // namespace

std::optional<std::string> QtUiSeam::OpenFileName(const FileDialogRequest& r) {
    return AskFileName(&QFileDialog::getOpenFileName, r);
}

std::optional<std::string> QtUiSeam::SaveFileName(const FileDialogRequest& r) {
    return AskFileName(&QFileDialog::getSaveFileName, r);
}

std::optional<FontChoice> QtUiSeam::ChooseFont(const FontChoice& initial) {
    bool ok = false;
    QFont start(Q(initial.family), initial.pointSize);
    start.setBold(initial.bold);
    start.setItalic(initial.italic);
    QFont font = QFontDialog::getFont(&ok, start, DialogParent());
    // ok stays false when the font dialog is cancelled, and then nothing is returned.
    if (!ok) return std::nullopt;
    return FontChoice{font.family().toStdString(), font.pointSize(), font.bold(), font.italic()};
}

std::optional<std::string> QtUiSeam::ChooseDirectory(const std::string& caption,
                                                     const std::string& start) {
    QString dir = QFileDialog::getExistingDirectory(DialogParent(), Q(caption), Q(start));
    if (dir.isEmpty()) return std::nullopt;
    return dir.toStdString();
}

int QtUiSeam::RunModal(QDialog& dialog) {
    // Modal to the launcher only, so that the help window stays usable beside the dialog; a
    // dialog opened from another dialog blocks everything until it closes.
    dialog.setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal
                                                               : Qt::WindowModal);
    // The dialog belongs to the window in use while it shows, so the window manager keeps it
    // above that window and raises no other (the launcher, where it was made) over it.
    QWidget* const owner = dialog.parentWidget();
    QWidget* const inUse = DialogParent();
    const bool moved = inUse != nullptr && inUse != owner && inUse != &dialog;
    // Passing the dialog's own flags keeps it a window, since setParent without them resets the
    // flags.
    if (moved) dialog.setParent(inUse, dialog.windowFlags());
    const int result = dialog.exec();
    // The owner is restored after exec, so the dialog goes back to where it was made for its next
    // run.
    if (moved) dialog.setParent(owner, dialog.windowFlags());
    return result;
}

std::string QtUiSeam::ClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtUiSeam::SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(Q(text));
}

// Qt keeps override cursors on a stack, so each BeginWait must be paired with one EndWait.
void QtUiSeam::BeginWait() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
void QtUiSeam::EndWait() { QGuiApplication::restoreOverrideCursor(); }

void QtUiSeam::Help(HelpCommand command, int context) {
    // Quit only closes a help window that is already open; it never creates one.
    if (command == HelpCommand::Quit) {
        if (help_) help_->close();
        return;
    }
    // The window is created on first use and kept, so later requests reuse it.
    if (!help_) help_ = std::make_unique<HelpWindow>();
    switch (command) {
        case HelpCommand::Contents: help_->ShowContents(); break;
        case HelpCommand::KeywordSearch: help_->ShowKeywordSearch(); break;
        case HelpCommand::HelpOnHelp: help_->ShowHelpOnHelp(); break;
        case HelpCommand::Context: help_->ShowContext(context); break;
        case HelpCommand::Quit: break;
    }
    help_->show();
    help_->raise();
    // A dialog that opens its help topic keeps the keyboard.
    if (!QApplication::activeModalWidget()) help_->activateWindow();
}

bool QtUiSeam::StartProgram(const std::string& program, const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << Q(a);
    // True when the program could be started; it then runs on its own and is not waited for.
    return QProcess::startDetached(Q(program), list);
}

}  // namespace orvekan
