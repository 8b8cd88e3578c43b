// The system calls through which the program writes, syncs, renames and removes its files.
//
// Everything that must reach the disk in a given order (an output, its folder entry, the input
// shredded after it) goes through SystemCalls(), so that a test can install a subclass that
// records the order of the calls or makes one fail (a full disk, a write cut short) without a
// real failing device. The base class makes the real calls.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace orvekan {

class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    // openat(2); for files, never folders.
    virtual int OpenAt(int dirFd, const char* name, int flags, mode_t mode);
    // One write(2) (may be partial, may fail with errno set).
    virtual ssize_t Write(int fd, const void* data, size_t n);
    virtual ssize_t PositionedWrite(int fd, const void* data, size_t n, off_t offset);
    // fsync(2) of a file's data.
    virtual int SyncFile(int fd);
    // fsync(2) of a folder, which puts a rename or an unlink in it on the disk.
    virtual int SyncFolder(int dirFd);
    virtual int ChangeMode(int fd, mode_t mode);
    virtual int RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to);
    virtual int UnlinkAt(int dirFd, const char* name);
    // Bytes an unprivileged user may still write in the folder's file system.
    virtual int FreeBytes(int dirFd, uint64_t* bytes);
};

// The calls in force: the real ones unless a test installed others.
FileSystemCalls& SystemCalls();

// Test seam: puts `calls` in force until the object ends, then the previous ones again.
class ScopedFileSystemCalls {
public:
    explicit ScopedFileSystemCalls(FileSystemCalls& calls);
    ~ScopedFileSystemCalls();
    ScopedFileSystemCalls(const ScopedFileSystemCalls&) = delete;
    ScopedFileSystemCalls& operator=(const ScopedFileSystemCalls&) = delete;

private:
    FileSystemCalls* previous_;
};

// True for the errors of a full disk or an exhausted quota.
bool IsDiskFullError(int error);

}  // namespace orvekan
