/*
 * Routes the file system calls of the file layer through one replaceable object, so that tests can
 * substitute failing calls. SystemCalls() reads the current object from an atomic pointer.
 * ScopedFileSystemCalls swaps a replacement in and restores the previous one on destruction, so
 * scopes must end in the reverse order of their start.
 */
#include "common/file_system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace orvekan {
namespace {

FileSystemCalls g_realCalls;
std::atomic<FileSystemCalls*> g_calls{&g_realCalls};

}  // namespace

int FileSystemCalls::OpenAt(int dirFd, const char* name, int flags, mode_t mode) {
    for (;;) {
        const int fd = ::openat(dirFd, name, flags, mode);
        // Only opening retries EINTR here; a caller of Write such as SysWriteAll retries on its
        // own.
        if (fd < 0 && errno == EINTR) continue;
        return fd;
    }
}

ssize_t FileSystemCalls::Write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }

ssize_t FileSystemCalls::PositionedWrite(int fd, const void* data, size_t n, off_t offset) {
    return ::pwrite(fd, data, n, offset);
}

int FileSystemCalls::SyncFile(int fd) { return ::fsync(fd); }

int FileSystemCalls::SyncFolder(int dirFd) { return ::fsync(dirFd); }

int FileSystemCalls::ChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int FileSystemCalls::RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to) {
    return ::renameat(fromDirFd, from, toDirFd, to);
}

int FileSystemCalls::UnlinkAt(int dirFd, const char* name) { return ::unlinkat(dirFd, name, 0); }

int FileSystemCalls::FreeBytes(int dirFd, uint64_t* bytes) {
    struct statvfs st {};
    if (::fstatvfs(dirFd, &st) != 0) return -1;
    *bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return 0;
}

FileSystemCalls& SystemCalls() { return *g_calls.load(std::memory_order_acquire); }

ScopedFileSystemCalls::ScopedFileSystemCalls(FileSystemCalls& calls)
    : previous_(g_calls.exchange(&calls, std::memory_order_acq_rel)) {}

ScopedFileSystemCalls::~ScopedFileSystemCalls() { g_calls.store(previous_, std::memory_order_release); }

// EDQUOT is included because a full quota stops writes the same way a full disk does.
bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace orvekan
