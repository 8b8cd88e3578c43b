#include "common/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace orvekan {
namespace {

constexpr int kSlots = 64;
constexpr size_t kMaxPath = 4096;

// kFree -> kFilling -> kArmed by a registration; kArmed -> kFree by its Release, or
// kArmed -> kClaimed by the handler, which then owns the slot: a Release that loses that race
// leaves the slot alone, so the handler never reads a path being rewritten.
enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2, kClaimed = 3 };

struct Slot {
    std::atomic<int> state{kFree};
    int action = 0;
    char path[kMaxPath + 1] = {};
};

Slot g_slots[kSlots];

// The handler may only touch atomics that never take a lock.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

std::atomic<int> g_terminalFd{-1};
struct termios g_terminalSettings {};

std::atomic<bool> g_installed{false};

// Overwrites the regular file at `path` with 0xCC, flushes it and removes the name. Only
// async-signal-safe calls.
void ShredInHandler(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        // A file with other names keeps its data for them: only this name goes.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
            unsigned char block[4096];
            std::memset(block, 0xCC, sizeof block);
            off_t done = 0;
            while (done < st.st_size) {
                const off_t left = st.st_size - done;
                const size_t n = left < static_cast<off_t>(sizeof block) ? static_cast<size_t>(left)
                                                                         : sizeof block;
                const ssize_t written = ::pwrite(fd, block, n, done);
                if (written <= 0) break;
                done += written;
            }
            ::fsync(fd);
        }
        ::close(fd);
    }
    ::unlink(path);
}

void RunCleanups() {
    for (Slot& slot : g_slots) {
        int expected = kArmed;
        if (!slot.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) continue;
        if (slot.action == static_cast<int>(CleanupAction::kShred)) {
            ShredInHandler(slot.path);
        } else {
            ::unlink(slot.path);
        }
    }
    const int fd = g_terminalFd.load(std::memory_order_acquire);
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &g_terminalSettings);
}

void OnSignal(int signalNumber) {
    const int savedErrno = errno;
    RunCleanups();
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    errno = savedErrno;
}

}  // namespace

void InstallInterruptCleanup() {
    if (g_installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // While one handler runs, the other two signals wait, so cleanups never run twice at once.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);
}

CleanupRegistration::CleanupRegistration(const std::string& path, CleanupAction action) {
    if (path.empty() || path.size() > kMaxPath) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_slots[i].path, path.data(), path.size());
        g_slots[i].path[path.size()] = '\0';
        g_slots[i].action = static_cast<int>(action);
        g_slots[i].state.store(kArmed, std::memory_order_release);
        slot_ = i;
        return;
    }
}

CleanupRegistration::~CleanupRegistration() { Release(); }

CleanupRegistration::CleanupRegistration(CleanupRegistration&& other) noexcept
    : slot_(other.slot_) {
    other.slot_ = -1;
}

CleanupRegistration& CleanupRegistration::operator=(CleanupRegistration&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void CleanupRegistration::Release() {
    if (slot_ < 0) return;
    int expected = kArmed;
    g_slots[slot_].state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel);
    slot_ = -1;
}

void RegisterTerminalRestore(int fd, const struct termios& settings) {
    g_terminalFd.store(-1, std::memory_order_release);
    g_terminalSettings = settings;
    g_terminalFd.store(fd, std::memory_order_release);
}

void ClearTerminalRestore() { g_terminalFd.store(-1, std::memory_order_release); }

void RunInterruptCleanupForTest() {
    RunCleanups();
    // The process goes on, unlike after the handler: the owners get their slots back.
    for (Slot& slot : g_slots) {
        int expected = kClaimed;
        slot.state.compare_exchange_strong(expected, kArmed, std::memory_order_acq_rel);
    }
}

}  // namespace orvekan
