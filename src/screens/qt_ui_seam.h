// The UiSeam of the desktop program: real message boxes and dialogs, the system clipboard, the
// wait cursor and our own help window.
#pragma once

#include <memory>

#include "screens/ui_seam.h"

namespace orvekan {

class HelpWindow;
}  // namespace orvekan

class QMessageBox;
class QWidget;

namespace orvekan {

class QtUiSeam : public UiSeam {
public:
    QtUiSeam();
    ~QtUiSeam() override;

    PromptAnswer Show(const PromptMessage& message) override;
    Choice Choose(const ChoiceQuestion& question) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
    std::optional<FontChoice> ChooseFont(const FontChoice& initial) override;
    std::optional<std::string> ChooseDirectory(const std::string& caption,
                                               const std::string& start) override;
    int RunModal(QDialog& dialog) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void BeginWait() override;
    void EndWait() override;
    void Help(HelpCommand command, int context = 0) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;

private:
    std::unique_ptr<HelpWindow> help_;
};

// The message box QtUiSeam::Show runs, built but not shown; the buttons carry our captions.
std::unique_ptr<QMessageBox> MakeMessageBox(const PromptMessage& message, QWidget* parent);

// The box QtUiSeam::Choose runs, built but not shown: the message box with the detail under the
// text and the extra buttons after the message's own (each carries its index in the property
// "choiceExtra"); Escape gives the extra answer `escapeExtra`.
std::unique_ptr<QMessageBox> MakeChoiceBox(const ChoiceQuestion& question, QWidget* parent);

// "説明|*.ext|説明|*.ext" -> the filter string of Qt's file dialog.
std::string QtFileFilter(const std::string& pairs);

}  // namespace orvekan
