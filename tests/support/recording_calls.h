// A FileSystemCalls that records, in order, what the program does to its files, and can make a
// call fail as a full disk would: for tests of the order of a commit and of its failures.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system_calls.h"

namespace orvekan::testing {

class RecordingCalls : public FileSystemCalls {
public:
    // Each call as "open NAME" (with " create" for O_CREAT), "write NAME", "fsync NAME",
    // "fsync-folder", "chmod NAME", "rename FROM TO", "unlink NAME"; NAME is the last part of the
    // path, and "<staged>" for a staged name. Consecutive writes to one file are recorded once.
    std::vector<std::string> Events() const;
    // Bytes that reached files through Write and PositionedWrite.
    uint64_t BytesWritten() const;

    // After this many bytes written in all, every write fails with `error`.
    void FailWritesAfter(int64_t bytes, int error) {
        writeBudget_ = bytes;
        writeError_ = error;
    }
    // What FreeBytes reports, instead of the file system's answer.
    std::optional<uint64_t> freeBytes;
    // When not 0, every exclusive creation fails with this errno.
    int failCreate = 0;
    // A rename onto this name (last part of the path) fails with EIO.
    std::string failRenameTo;

    int OpenAt(int dirFd, const char* name, int flags, mode_t mode) override;
    ssize_t Write(int fd, const void* data, size_t n) override;
    ssize_t PositionedWrite(int fd, const void* data, size_t n, off_t offset) override;
    int SyncFile(int fd) override;
    int SyncFolder(int dirFd) override;
    int ChangeMode(int fd, mode_t mode) override;
    int RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to) override;
    int UnlinkAt(int dirFd, const char* name) override;
    int FreeBytes(int dirFd, uint64_t* bytes) override;

private:
    void Record(const std::string& event);
    std::string NameOf(int fd) const;
    bool Spend(size_t n);

    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::map<int, std::string> names_;
    int64_t writeBudget_ = -1;
    int writeError_ = 0;
    uint64_t bytesWritten_ = 0;
};

// The staged files (common/durable_output.h) in `dir`.
std::vector<std::string> StagedFilesIn(const std::string& dir);

}  // namespace orvekan::testing
