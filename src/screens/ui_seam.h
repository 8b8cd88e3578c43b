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
