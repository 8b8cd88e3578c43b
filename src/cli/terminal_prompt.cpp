#include "cli/terminal_prompt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "common/display_text.h"
#include "common/interrupt_cleanup.h"

namespace orvekan::cli {
namespace {

// Reads one line from the descriptor, without its line end. False at the end of the input.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    char c;
    bool any = false;
    for (;;) {
        const ssize_t r = ::read(fd, &c, 1);
        if (r <= 0) return any;
        any = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

std::string TerminalText(const std::string& text) {
    // The message's own line ends become line ends; everything between them is shown safely,
    // for it may carry names from a received header.
    std::string out;
    size_t segment = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && !(c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) continue;
        out += TerminalSafe(std::string_view(text).substr(segment, i - segment));
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == (c == '\n' ? '\r' : '\n')) ++i;
        segment = i + 1;
    }
    return out + TerminalSafe(std::string_view(text).substr(segment));
}

PromptAnswer TerminalPrompt::Show(const PromptMessage& message) {
    const bool question = message.buttons != PromptButtons::Ok;
    std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), TerminalText(message.text).c_str());
    if (!question) return PromptAnswer::Ok;
    const bool yesNo = message.buttons == PromptButtons::YesNo || message.buttons == PromptButtons::YesNoCancel;
    const PromptAnswer yes = yesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    const PromptAnswer no = yesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    // -y answers every question except those only the person may answer: they are asked on
    // the terminal as without -y.
    if (assumeYes_ && !message.personOnly) {
        std::fprintf(stderr, "  -> y (-y)\n");
        return yes;
    }
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        // Nobody to ask: the careful answer, and the user learns how to say yes.
        std::fprintf(stderr, message.personOnly ? "  -> n (端末がありません。この質問には -y で答えられません)\n"
                                                : "  -> n (端末がありません。-y で「はい」と答えます)\n");
        return no;
    }
    std::string answer;
    for (;;) {
        const char* ask = "  [y/n] ";
        if (::write(tty, ask, std::char_traits<char>::length(ask)) < 0) break;
        if (!ReadLine(tty, answer)) break;
        if (answer == "y" || answer == "Y" || answer == "yes") {
            ::close(tty);
            return yes;
        }
        if (answer == "n" || answer == "N" || answer == "no") break;
    }
    ::close(tty);
    return no;
}

bool ReadPassword(const std::string& question, std::string& password) {
    const int tty = ::isatty(STDIN_FILENO) ? ::open("/dev/tty", O_RDWR | O_CLOEXEC) : -1;
    if (tty < 0) return ReadLine(STDIN_FILENO, password);
    termios saved{};
    const bool canHide = ::tcgetattr(tty, &saved) == 0;
    if (canHide) {
        // An interrupt while echo is off must not leave the terminal without it.
        RegisterTerminalRestore(tty, saved);
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    bool ok = ::write(tty, question.data(), question.size()) >= 0 && ReadLine(tty, password);
    if (canHide) {
        ::tcsetattr(tty, TCSAFLUSH, &saved);
        ClearTerminalRestore();
    }
    if (::write(tty, "\n", 1) < 0) ok = false;
    ::close(tty);
    return ok;
}

PasswordFileStatus ReadPasswordFile(const std::string& path, std::string& line) {
    // Opened without waiting, so that a FIFO without a writer is found rather than waited for.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENXIO ? PasswordFileStatus::kNotRegular : PasswordFileStatus::kCannotRead;
    }
    struct stat st {};
    PasswordFileStatus status = PasswordFileStatus::kOk;
    if (::fstat(fd, &st) != 0) {
        status = PasswordFileStatus::kCannotRead;
    } else if (!S_ISREG(st.st_mode)) {
        status = PasswordFileStatus::kNotRegular;
    } else if (st.st_size > static_cast<off_t>(kMaxPasswordFileBytes)) {
        status = PasswordFileStatus::kTooLarge;
    }
    // One byte more than allowed is asked for, so that a file grown since fstat is still found.
    std::string bytes(kMaxPasswordFileBytes + 1, '\0');
    size_t got = 0;
    while (status == PasswordFileStatus::kOk && got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) status = PasswordFileStatus::kCannotRead;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (status != PasswordFileStatus::kOk) return status;
    if (got > kMaxPasswordFileBytes) return PasswordFileStatus::kTooLarge;
    if (got == 0) return PasswordFileStatus::kCannotRead;
    bytes.resize(got);
    line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return PasswordFileStatus::kOk;
}

}  // namespace orvekan::cli
