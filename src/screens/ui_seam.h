// The one seam through which the windows ask or tell the person at the keyboard: message boxes,
// the file, font and directory dialogs, our own modal dialogs, the clipboard, the wait cursor,
// help and starting another program. The desktop program plugs in `QtUiSeam`; the window tests
// plug in `ScriptedUiSeam`, which answers from a queue and records what was shown.
//
// It is also the engine's `UserPrompt`, so a pipeline called from a window asks through the
// same seam as the window itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/user_prompt.h"

class QDialog;

namespace orvekan {

// The commands a window sends to the help engine.
enum class HelpCommand { Contents, KeywordSearch, HelpOnHelp, Context, Quit };

struct FileDialogRequest {
    std::string caption;
    std::string directory;  // where the dialog opens
    std::string fileName;   // proposed name
    std::string filter;     // "説明 (*.cry)|*.cry|..." pairs joined by "|"
    int filterIndex = 1;    // 1-based, as the filter lists count
};

// A question with answers of the caller's own besides the message's buttons, such as "すべて裁断"
// and "中止" in a run over many files.
struct ChoiceQuestion {
    PromptMessage message;                  // the question as it reads, with its own buttons
    std::string detail;                     // shown under the text, e.g. "3 / 500"
    std::vector<std::string> extraButtons;  // after the message's own buttons
    // The extra answer that Escape and the close box give; -1: the message's careful answer.
    int escapeExtra = -1;
};

// The answer to a ChoiceQuestion: one of the message's own buttons (`extra` is -1), or the
// extra button `extra` (then `answer` is the message's careful answer).
struct Choice {
    PromptAnswer answer = PromptAnswer::Cancel;
    int extra = -1;
    bool operator==(const Choice&) const = default;
};

struct FontChoice {
    std::string family;
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
};

class UiSeam : public UserPrompt {
public:
    // Message box: text, caption, buttons and icon in, the pressed button out.
    PromptAnswer Show(const PromptMessage& message) override = 0;

    // A message box with the extra answers of `question`.
    virtual Choice Choose(const ChoiceQuestion& question) = 0;

    // The platform's dialogs; nullopt when the person cancels.
    virtual std::optional<std::string> OpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<FontChoice> ChooseFont(const FontChoice& initial) = 0;
    virtual std::optional<std::string> ChooseDirectory(const std::string& caption,
                                                       const std::string& start) = 0;

    // Shows one of our own dialogs modally and returns its result (QDialog::Accepted or
    // QDialog::Rejected).
    virtual int RunModal(QDialog& dialog) = 0;

    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;

    // The hourglass: nested begin/end pairs, see `WaitCursor`.
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;

    // `context` is used with HelpCommand::Context only.
    virtual void Help(HelpCommand command, int context = 0) = 0;

    // Starts a program detached from ours; false when it could not be started.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;

    // Shorthand for the usual boxes.
    PromptAnswer Message(const std::string& text, const std::string& caption, PromptIcon icon,
                         PromptButtons buttons = PromptButtons::Ok) {
        return Show(PromptMessage{text, caption, icon, buttons});
    }
};

// Shows the hourglass for the life of the object.
class WaitCursor {
public:
    explicit WaitCursor(UiSeam& seam) : seam_(seam) { seam_.BeginWait(); }
    ~WaitCursor() { seam_.EndWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UiSeam& seam_;
};

// The captions of the message boxes.
inline constexpr const char* kCaptionError = "エラー";
inline constexpr const char* kCaptionWarning = "注意";
inline constexpr const char* kCaptionConfirm = "確認";

}  // namespace orvekan
