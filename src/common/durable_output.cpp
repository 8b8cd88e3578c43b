#include "common/durable_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include "common/file_name.h"
#include "common/file_system_calls.h"

namespace orvekan {
namespace {

constexpr char kNameLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The staged names this process is writing now: a sweep never takes them for leftovers.
std::mutex g_liveMutex;
std::set<std::string> g_liveNames;

bool IsLive(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    return g_liveNames.count(name) != 0;
}

std::string FreshStagedName() {
    std::random_device random;
    std::string name(DurableOutput::kStagedPrefix);
    for (size_t i = 0; i < DurableOutput::kStagedRandomLength; ++i) {
        name.push_back(kNameLetters[random() % (sizeof kNameLetters - 1)]);
    }
    return name;
}

// Reads the umask without changing it (umask(2) can only be read by setting it, which would
// race with files other threads create meanwhile); the old way only where /proc lacks the line.
mode_t ReadUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                found = true;
                break;
            }
        }
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Whether the final name may be replaced: nothing there, a regular file, or a symbolic link
// (replaced, never followed). A device, FIFO, socket or folder of that name is never taken away.
bool Replaceable(int dirFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
    errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    return false;
}

}  // namespace

mode_t NewFileMode() {
    static const mode_t mode = 0666 & ~ReadUmask();
    return mode;
}

bool IsStagedName(std::string_view name) {
    const std::string_view prefix = DurableOutput::kStagedPrefix;
    if (name.size() != prefix.size() + DurableOutput::kStagedRandomLength) return false;
    if (name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size())) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

int RemoveStagedLeftovers(int dirFd) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return 0;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return 0;
    }
    const uid_t me = ::geteuid();
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsStagedName(name) || IsLive(name)) continue;
        // Only the user's own regular files: another user's, or a link, is none of ours.
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        struct stat named {};
        // A file another process is writing is locked by it; a leftover's lock died with it.
        // The name is removed only while the lock is ours and it still names the file locked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino &&
            SystemCalls().UnlinkAt(dirFd, name.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

DurableOutput::~DurableOutput() { Discard(); }

bool DurableOutput::Fail(DurableError error, int systemError) {
    if (error_ == DurableError::kNone) error_ = IsDiskFullError(systemError) ? DurableError::kDiskFull : error;
    return false;
}

void DurableOutput::ForgetStagedName() {
    if (stagedName_.empty()) return;
    std::lock_guard<std::mutex> lock(g_liveMutex);
    g_liveNames.erase(stagedName_);
    stagedName_.clear();
}

bool DurableOutput::Create(const std::string& finalPath, std::optional<mode_t> finalMode) {
    Discard();
    error_ = DurableError::kNone;
    closed_ = false;
    modified_.reset();
    finalPath_ = finalPath;
    finalName_ = std::string(PathName(finalPath));
    finalMode_ = finalMode.value_or(NewFileMode());
    if (finalName_.empty() || finalName_ == "." || finalName_ == "..") {
        return Fail(DurableError::kCannotCreate, EINVAL);
    }
    const std::string dir = PathDir(finalPath).empty() ? std::string(".") : std::string(PathDir(finalPath));
    dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) return Fail(DurableError::kCannotCreate, errno);
    if (!Replaceable(dirFd_, finalName_)) {
        Fail(DurableError::kCannotCreate, errno);
        Discard();
        return false;
    }
    RemoveStagedLeftovers(dirFd_);

    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = FreshStagedName();
        {
            std::lock_guard<std::mutex> lock(g_liveMutex);
            if (!g_liveNames.insert(name).second) continue;
        }
        stagedName_ = name;
        // Registered before it exists, so that no moment leaves it without a cleanup.
        cleanup_ = CleanupRegistration(std::string(PathDir(finalPath)) + name, CleanupAction::kRemove);
        const int fd = SystemCalls().OpenAt(dirFd_, name.c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            out_.Adopt(fd);
            out_.StartWritebackAsWritten();
            // Locked before anything is written. A sweep that took the lock in the moment
            // between creation and locking has removed the name (the file has no links left):
            // then this name is given up for a fresh one.
            lockFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            struct stat st {};
            if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 &&
                st.st_nlink > 0) {
                return true;
            }
            const int error = lockFd_ < 0 ? errno : EEXIST;
            out_.Close();
            ReleaseLock();
            SystemCalls().UnlinkAt(dirFd_, name.c_str());
            cleanup_.Release();
            ForgetStagedName();
            if (error != EEXIST) return Fail(DurableError::kCannotCreate, error);
            continue;
        }
        const int error = errno;
        cleanup_.Release();
        ForgetStagedName();
        if (error != EEXIST) return Fail(DurableError::kCannotCreate, error);
    }
    return Fail(DurableError::kCannotCreate, EEXIST);
}

bool DurableOutput::HasRoomFor(uint64_t bytes) const {
    uint64_t free = 0;
    if (dirFd_ < 0 || SystemCalls().FreeBytes(dirFd_, &free) != 0) return true;
    return free >= bytes;
}

bool DurableOutput::Close() {
    if (closed_) return error_ == DurableError::kNone;
    if (stagedName_.empty() || !out_.IsOpen()) return Fail(DurableError::kCannotWrite, out_.Error());
    closed_ = true;
    if (!out_.Flush()) {
        const int error = out_.Error();
        out_.Close();
        return Fail(DurableError::kCannotWrite, error);
    }
    const int fd = out_.Descriptor();
    if (modified_) {
        const struct timespec times[2] = {{*modified_, 0}, {*modified_, 0}};
        if (::futimens(fd, times) != 0) {
            const int error = errno;
            out_.Close();
            return Fail(DurableError::kCannotWrite, error);
        }
    }
    if (!out_.Sync() || SystemCalls().ChangeMode(fd, finalMode_) != 0) {
        const int error = out_.Failed() ? out_.Error() : errno;
        out_.Close();
        return Fail(DurableError::kCannotWrite, error);
    }
    if (!out_.Close()) return Fail(DurableError::kCannotWrite, out_.Error());
    return true;
}

bool DurableOutput::Commit() {
    if (!Close()) {
        Discard();
        return false;
    }
    if (!Replaceable(dirFd_, finalName_) ||
        SystemCalls().RenameAt(dirFd_, stagedName_.c_str(), dirFd_, finalName_.c_str()) != 0) {
        Fail(DurableError::kCannotCommit, errno);
        Discard();
        return false;
    }
    ReleaseLock();
    cleanup_.Release();
    ForgetStagedName();
    // The new name reaches the disk with its folder; until then a power loss may undo it.
    const bool synced = SystemCalls().SyncFolder(dirFd_) == 0;
    const int error = errno;
    ::close(dirFd_);
    dirFd_ = -1;
    if (!synced) return Fail(DurableError::kCannotCommit, error);
    return true;
}

void DurableOutput::ReleaseLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

void DurableOutput::Discard() {
    if (out_.IsOpen()) out_.Close();
    if (!stagedName_.empty() && dirFd_ >= 0) SystemCalls().UnlinkAt(dirFd_, stagedName_.c_str());
    ReleaseLock();
    cleanup_.Release();
    ForgetStagedName();
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
}

}  // namespace orvekan
