// The question seam of the command-line tool: messages go to standard error; questions are
// answered on the terminal, or all with yes when the user said -y.
#pragma once

#include <string>

#include "common/user_prompt.h"

namespace orvekan::cli {

class TerminalPrompt : public UserPrompt {
public:
    explicit TerminalPrompt(bool assumeYes) : assumeYes_(assumeYes) {}
    PromptAnswer Show(const PromptMessage& message) override;

private:
    bool assumeYes_;
};

// The message text for the terminal: CR LF, LF CR and LF become LF; control characters and
// bytes that are not UTF-8 elsewhere are shown as escapes (TerminalSafe).
std::string TerminalText(const std::string& text);

// Reads a password: from the terminal without echo, or one line of standard input when that is
// not a terminal. False when nothing could be read.
bool ReadPassword(const std::string& question, std::string& password);

// The largest password file read: a password is one short line, and anything bigger (or
// endless, as a device is) is not one.
constexpr size_t kMaxPasswordFileBytes = 4096;

enum class PasswordFileStatus { kOk, kCannotRead, kNotRegular, kTooLarge };

// First line of a password file, without its line end. Only a regular file of at most
// kMaxPasswordFileBytes is read: a FIFO would wait for a writer, a device might never end.
PasswordFileStatus ReadPasswordFile(const std::string& path, std::string& line);

}  // namespace orvekan::cli
