// Files that must not outlive a run that ends on SIGINT, SIGTERM or SIGHUP: a half-written
// output is removed, and a named file holding plain data (the mail editor's work files) is
// overwritten before it goes; the pipelines keep their plain data in files without a name
// (UnnamedTempFile), which need nothing. The terminal's settings (echo switched off for a
// password) can be registered to be put back too.
//
// The handler uses only async-signal-safe calls, performs every registered cleanup, then ends
// the process with the signal's default action, so the caller sees the usual exit by signal.
// Registration is safe from any thread.
#pragma once

#include <termios.h>

#include <string>

namespace orvekan {

enum class CleanupAction {
    kRemove,  // unlink the name (a partial output holding nothing readable)
    kShred,   // overwrite in place with 0xCC, flush, then unlink (a work file with plain data)
};

// Installs the handlers for SIGINT, SIGTERM and SIGHUP; later calls do nothing.
void InstallInterruptCleanup();

// Registers `path` for cleanup while the object lives. Destruction (or Release) only forgets the
// registration; it never touches the file. A registration that finds no free slot, or a path
// too long to keep, reports false from Active(): the caller decides whether to go on.
class CleanupRegistration {
public:
    CleanupRegistration() = default;
    CleanupRegistration(const std::string& path, CleanupAction action);
    ~CleanupRegistration();
    CleanupRegistration(CleanupRegistration&& other) noexcept;
    CleanupRegistration& operator=(CleanupRegistration&& other) noexcept;
    CleanupRegistration(const CleanupRegistration&) = delete;
    CleanupRegistration& operator=(const CleanupRegistration&) = delete;

    bool Active() const { return slot_ >= 0; }
    void Release();

private:
    int slot_ = -1;
};

// While registered, the handler puts these terminal settings back on `fd` before the process
// ends. One terminal at a time.
void RegisterTerminalRestore(int fd, const struct termios& settings);
void ClearTerminalRestore();

// Runs every registered cleanup now, as the handler would (for tests of the handler's work).
void RunInterruptCleanupForTest();

}  // namespace orvekan
