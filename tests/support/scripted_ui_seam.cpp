/*
 * Each seam call records its input in a public vector and takes its answer from a matching queue
 * through Take. An empty queue gives a default: the first button for a message box, cancel for
 * file, font and directory dialogs, and Rejected for a dialog. Choose draws from `choices` before
 * falling back to Show and `answers`. RunModal really shows the QDialog and lets a queued script
 * act on it.
 */
#include "support/scripted_ui_seam.h"

#include <QDialog>

namespace orvekan {
namespace {

// Takes answers first in first out, and gives `fallback` when the queue is empty.
template <typename T>
T Take(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

bool operator==(const PromptMessage& a, const PromptMessage& b) {
    return a.text == b.text && a.caption == b.caption && a.icon == b.icon &&
           a.buttons == b.buttons;
}

PromptAnswer ScriptedUiSeam::Show(const PromptMessage& message) {
    messages.push_back(message);
    // With no queued answer, a Yes/No box answers Yes and any other box answers Ok.
    const PromptAnswer first =
        (message.buttons == PromptButtons::YesNo || message.buttons == PromptButtons::YesNoCancel)
            ? PromptAnswer::Yes
            : PromptAnswer::Ok;
    return Take(answers, first);
}

Choice ScriptedUiSeam::Choose(const ChoiceQuestion& question) {
    choiceQuestions.push_back(question);
    // Either branch adds the question's message to `messages` exactly once: here directly, or
    // through Show below, which also sets the choice's index to -1.
    if (!choices.empty()) {
        messages.push_back(question.message);
        return Take<Choice>(choices, Choice{});
    }
    return Choice{Show(question.message), -1};
}

std::optional<std::string> ScriptedUiSeam::OpenFileName(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    // OpenFileName and SaveFileName share `fileNames` and `fileRequests`, so queued names must
    // follow the call order across both kinds.
    return Take<std::optional<std::string>>(fileNames, std::nullopt);
}

std::optional<std::string> ScriptedUiSeam::SaveFileName(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    return Take<std::optional<std::string>>(fileNames, std::nullopt);
}

// The initial font, the caption and the start folder are neither recorded nor used.
std::optional<FontChoice> ScriptedUiSeam::ChooseFont(const FontChoice&) {
    return Take<std::optional<FontChoice>>(fonts, std::nullopt);
}

std::optional<std::string> ScriptedUiSeam::ChooseDirectory(const std::string&,
                                                           const std::string&) {
    return Take<std::optional<std::string>>(directories, std::nullopt);
}

int ScriptedUiSeam::RunModal(QDialog& dialog) {
    modalDialogs.push_back(dialog.objectName().toStdString());
    DialogScript script = Take<DialogScript>(dialogScripts, nullptr);
    // The dialog is shown as it would be, so its show and close steps run.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    int result = QDialog::Rejected;
    if (script) {
        result = script(dialog);
    }
    // If the dialog is still visible, done closes it with the script's result, or with Rejected
    // when there is no script.
    if (dialog.isVisible()) {
        dialog.done(result);
    } else {
        // The dialog closed itself while the script ran: its own result counts.
        result = dialog.result();
    }
    return result;
}

void ScriptedUiSeam::Help(HelpCommand command, int context) {
    helpCalls.push_back({command, context});
}

bool ScriptedUiSeam::StartProgram(const std::string& program,
                                  const std::vector<std::string>& args) {
    // The program name comes first, then its arguments: ("age", {"-d"}) is recorded as {"age",
    // "-d"}.
    std::vector<std::string> call{program};
    call.insert(call.end(), args.begin(), args.end());
    startedPrograms.push_back(std::move(call));
    return startProgramResult;
}

// waitDepth and the clipboard are not reset.
void ScriptedUiSeam::ClearRecord() {
    messages.clear();
    choiceQuestions.clear();
    modalDialogs.clear();
    fileRequests.clear();
    helpCalls.clear();
    startedPrograms.clear();
    waitCount = 0;
}

}  // namespace orvekan
