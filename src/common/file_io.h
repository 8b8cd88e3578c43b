// Buffered whole-file reading and writing on plain descriptors.
//
// Our formats move data in small chunks (37 or 127 bytes); these classes gather them into
// 64 KiB system calls. Every error is sticky and reported: a read error is never mistaken for
// the end of the file, and a writer that failed once fails every later call and its Close().
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orvekan {

class InFile {
public:
    InFile() = default;
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    ~InFile();

    // Opens a regular file for reading; false for anything else (a folder, FIFO, socket or
    // device), without waiting on it.
    bool Open(const std::string& path);
    // Reads a file the caller holds open (a copy of the descriptor, from the start), such as an
    // unnamed temporary file.
    bool OpenDescriptor(int fd);
    bool IsOpen() const { return fd_ >= 0; }
    // Tells the kernel the file will be read once from start to end, so that it reads further
    // ahead. Only a hint: a kernel that ignores it reads the same bytes, only slower.
    void ExpectSequentialReading();
    // Reads up to n bytes; returns the number read, which is less than n only at the end of the
    // file or on an error (then Failed() is true).
    size_t Read(void* dst, size_t n) {
        // Small reads are served from the buffer without a call.
        if (n != 0 && n <= end_ - pos_) {
            std::memcpy(dst, buffer_.data() + pos_, n);
            pos_ += n;
            return n;
        }
        return ReadSlow(dst, n);
    }
    bool Failed() const { return failed_; }
    bool AtEnd();
    // Total size of the file, or -1.
    int64_t Size() const;
    bool Seek(int64_t offset);
    int Descriptor() const { return fd_; }
    void Close();

private:
    size_t ReadSlow(void* dst, size_t n);
    bool Fill();
    int fd_ = -1;
    bool failed_ = false;
    bool eof_ = false;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
};

class OutFile {
public:
    OutFile() = default;
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    ~OutFile();  // closes without reporting; call Close() to learn the outcome

    // Creates or truncates the file. `mode` is used when the file is new (before umask).
    bool Create(const std::string& path, mode_t mode = 0666);
    // Empties a file the caller holds open and writes it from the start, through a copy of the
    // descriptor (Discard never removes anything then).
    bool CreateOnDescriptor(int fd);
    // Writes through `fd`, which this object then owns and closes, from where it stands.
    void Adopt(int fd);
    // Gives the descriptor up without closing it (after Flush).
    int Release();
    // For a file written from its start to be synced when complete: starts the disk writing
    // what has been written every few MiB, so that the final sync has little left to wait for
    // and the file's dirty pages do not pile up in memory.
    void StartWritebackAsWritten() { writeback_ = true; }
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const void* src, size_t n) {
        // Small writes only fill the buffer; one of the buffer's size or more goes straight on.
        if (used_ + n < buffer_.size() && !failed_ && fd_ >= 0) {
            std::memcpy(buffer_.data() + used_, src, n);
            used_ += n;
            return true;
        }
        return WriteSlow(src, n);
    }
    bool Flush();
    // Flushes and asks the kernel to put the data on the disk.
    bool Sync();
    // Flushes and closes; false when any write, the flush or the close failed.
    bool Close();
    bool Failed() const { return failed_; }
    // The errno of the first failure (ENOSPC for a full disk), 0 while none.
    int Error() const { return error_; }
    int Descriptor() const { return fd_; }
    // Removes the file after a failed write, so that nobody takes it for complete. Only a
    // regular file that this object created or truncated is removed (never a device such as
    // /dev/full, never what a name pointed at before).
    void Discard(const std::string& path);

private:
    bool WriteSlow(const void* src, size_t n);
    bool WriteThrough(const uint8_t* src, size_t n);
    // The state of a file just opened: an empty buffer, nothing written yet.
    void StartEmpty();
    void Fail();
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    bool regular_ = false;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    bool writeback_ = false;
    uint64_t written_ = 0;      // bytes handed to the kernel
    uint64_t writtenBack_ = 0;  // of those, the ones the disk has been asked to write
};

// Test seam: make the file layer fail as a full disk or a bad sector would. After the given
// number of bytes has passed through writes (or reads) of files opened by InFile/OutFile, the
// next system call fails with EIO. A negative value switches the fault off.
namespace io_faults {
void FailWritesAfter(int64_t bytes);
void FailReadsAfter(int64_t bytes);
void Reset();
}  // namespace io_faults

// Small helpers used throughout.
bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path);
int64_t FileSize(const std::string& path);

}  // namespace orvekan
