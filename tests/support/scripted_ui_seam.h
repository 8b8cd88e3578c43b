// A UiSeam for the window tests and for the window renderer (src/app/render_windows.cpp):
// answers come from queues filled beforehand, and everything shown is recorded in order, so a
// test can assert the exact messages. It lives with the tests, out of the programs.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/ui_seam.h"

namespace orvekan {

class ScriptedUiSeam : public UiSeam {
public:
    // What a modal dialog does while it is "shown": it may fill fields and press buttons on the
    // dialog, and returns the result the dialog ends with.
    using DialogScript = std::function<int(QDialog&)>;

    struct HelpCall {
        HelpCommand command;
        int context;
        bool operator==(const HelpCall&) const = default;
    };

    PromptAnswer Show(const PromptMessage& message) override;
    // Recorded in `choiceQuestions`, and its message in `messages` too. The answer is taken
    // from `choices`, else from `answers` (one of the message's own buttons).
    Choice Choose(const ChoiceQuestion& question) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
    std::optional<FontChoice> ChooseFont(const FontChoice& initial) override;
    std::optional<std::string> ChooseDirectory(const std::string& caption,
                                               const std::string& start) override;
    int RunModal(QDialog& dialog) override;
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    void BeginWait() override { ++waitDepth; ++waitCount; }
    void EndWait() override { --waitDepth; }
    void Help(HelpCommand command, int context = 0) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;

    // Queued answers, taken first in first out. A message box with no queued answer gets its
    // first button (OK or Yes); a dialog with no script is cancelled; a file, font or
    // directory dialog with no queued answer is cancelled.
    std::deque<PromptAnswer> answers;
    std::deque<Choice> choices;
    std::deque<DialogScript> dialogScripts;
    std::deque<std::optional<std::string>> fileNames;
    std::deque<std::optional<FontChoice>> fonts;
    std::deque<std::optional<std::string>> directories;
    bool startProgramResult = true;

    // What was shown, in order.
    std::vector<PromptMessage> messages;
    std::vector<ChoiceQuestion> choiceQuestions;
    std::vector<std::string> modalDialogs;  // object names of the dialogs run modally
    std::vector<FileDialogRequest> fileRequests;
    std::vector<HelpCall> helpCalls;
    std::vector<std::vector<std::string>> startedPrograms;
    std::string clipboard;
    int waitDepth = 0;
    int waitCount = 0;

    // Forgets what was recorded (the queues stay).
    void ClearRecord();
};

bool operator==(const PromptMessage& a, const PromptMessage& b);

}  // namespace orvekan
