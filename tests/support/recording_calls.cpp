/*
 * Wraps each FileSystemCalls entry point. Each one records a short event, may inject a failure,
 * and otherwise forwards to the base. OpenAt learns a name for each descriptor it opens; later
 * writes, syncs and chmods look that name up, so a descriptor opened elsewhere shows as "fdN".
 * Write and PositionedWrite share one byte budget. The event list, names, budget and byte count
 * sit behind one mutex.
 */
#include "support/recording_calls.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>

#include "common/durable_output.h"

namespace orvekan::testing {
namespace {

// For example, "/tmp/a/data.bin" gives "data.bin". Staged names become "<staged>" so events do not
// depend on how staged names are generated.
std::string LastPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return IsStagedName(name) ? "<staged>" : name;
}

}  // namespace

std::vector<std::string> RecordingCalls::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

uint64_t RecordingCalls::BytesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesWritten_;
}

void RecordingCalls::Record(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a repeated "write" event is dropped. Two writes to one file with another event between
    // them are both kept, and repeated opens or syncs are all kept.
    if (!events_.empty() && events_.back() == event && event.rfind("write ", 0) == 0) return;
    events_.push_back(event);
}

std::string RecordingCalls::NameOf(int fd) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(fd);
    // A descriptor this object did not open is named by its number, e.g. "fd7".
    return found == names_.end() ? "fd" + std::to_string(fd) : found->second;
}

// A negative budget means unlimited. With a budget of 100, a 60-byte write leaves 40; a 50-byte
// write is then refused whole and the budget drops to 0, so every later write of one byte or more
// fails.
bool RecordingCalls::Spend(size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writeBudget_ < 0) return true;
    if (static_cast<int64_t>(n) > writeBudget_) {
        writeBudget_ = 0;
        return false;
    }
    writeBudget_ -= static_cast<int64_t>(n);
    return true;
}

int RecordingCalls::OpenAt(int dirFd, const char* name, int flags, mode_t mode) {
    // The injected failure applies only to O_EXCL opens. The base is never called, so nothing is
    // created, and the event always reads " create".
    if (failCreate != 0 && (flags & O_EXCL)) {
        Record("open " + LastPart(name) + " create");
        errno = failCreate;
        return -1;
    }
    const int fd = FileSystemCalls::OpenAt(dirFd, name, flags, mode);
    const std::string last = LastPart(name);
    // The open is recorded whether or not it succeeded. Names are never removed, so a reused
    // descriptor takes the newest name.
    Record("open " + last + ((flags & O_CREAT) ? " create" : ""));
    if (fd >= 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        names_[fd] = last;
    }
    return fd;
}

ssize_t RecordingCalls::Write(int fd, const void* data, size_t n) {
    Record("write " + NameOf(fd));
    // Record comes before Spend, so a refused write still shows in the events but adds nothing to
    // BytesWritten.
    if (!Spend(n)) {
        errno = writeError_;
        return -1;
    }
    const ssize_t written = FileSystemCalls::Write(fd, data, n);
    // Only positive results are counted; an error result adds nothing.
    if (written > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        bytesWritten_ += static_cast<uint64_t>(written);
    }
    return written;
}

ssize_t RecordingCalls::PositionedWrite(int fd, const void* data, size_t n, off_t offset) {
    Record("write " + NameOf(fd));
    if (!Spend(n)) {
        errno = writeError_;
        return -1;
    }
    const ssize_t written = FileSystemCalls::PositionedWrite(fd, data, n, offset);
    if (written > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        bytesWritten_ += static_cast<uint64_t>(written);
    }
    return written;
}

int RecordingCalls::SyncFile(int fd) {
    Record("fsync " + NameOf(fd));
    return FileSystemCalls::SyncFile(fd);
}

int RecordingCalls::SyncFolder(int dirFd) {
    Record("fsync-folder");
    return FileSystemCalls::SyncFolder(dirFd);
}

int RecordingCalls::ChangeMode(int fd, mode_t mode) {
    Record("chmod " + NameOf(fd));
    return FileSystemCalls::ChangeMode(fd, mode);
}

int RecordingCalls::RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to) {
    Record("rename " + LastPart(from) + " " + LastPart(to));
    // The rename is recorded before the injected failure, so the failed attempt still appears in
    // the events.
    if (!failRenameTo.empty() && LastPart(to) == failRenameTo) {
        errno = EIO;
        return -1;
    }
    return FileSystemCalls::RenameAt(fromDirFd, from, toDirFd, to);
}

int RecordingCalls::UnlinkAt(int dirFd, const char* name) {
    Record("unlink " + LastPart(name));
    return FileSystemCalls::UnlinkAt(dirFd, name);
}

int RecordingCalls::FreeBytes(int dirFd, uint64_t* bytes) {
    // The set value is reported with success, and the file system is never asked.
    if (freeBytes) {
        *bytes = *freeBytes;
        return 0;
    }
    return FileSystemCalls::FreeBytes(dirFd, bytes);
}

// The result is in readdir order and is empty when the folder cannot be opened.
std::vector<std::string> StagedFilesIn(const std::string& dir) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (IsStagedName(e->d_name)) found.push_back(e->d_name);
        }
        closedir(d);
    }
    return found;
}

}  // namespace orvekan::testing
