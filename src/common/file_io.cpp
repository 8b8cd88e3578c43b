/*
 * Buffered reading and writing over plain descriptors, plus a process-wide fault budget that tests
 * set through io_faults. Every read passes through SysRead and every write through SysWriteAll,
 * which charge the budgets before touching the descriptor, so an injected fault looks like an EIO
 * from the kernel. InFile serves reads from a 64 KiB buffer refilled by Fill, and OutFile gathers
 * writes in one until Flush hands them on through WriteThrough. Errors on both sides are sticky:
 * once failed_ is set, later calls fail, and OutFile keeps the errno of the first failure.
 */
#include "common/file_io.h"

#include "common/file_system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvekan {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

// Bytes still allowed through before the injected fault; a negative value means no fault. Both
// budgets are shared by every file in the process.
int64_t g_writeBudget = -1;
int64_t g_readBudget = -1;

// Applies an injected fault budget to a transfer of n bytes: returns how many bytes may pass,
// or -1 when the call must fail now.
ssize_t Budget(int64_t& budget, size_t n) {
    if (budget < 0) return static_cast<ssize_t>(n);
    // A budget of zero fails the call, and a positive one lets at most what is left through: a
    // budget of 10 and a 64-byte write pass 10 bytes and leave 0, so the following call fails.
    if (budget == 0) return -1;
    size_t allowed = std::min<size_t>(n, static_cast<size_t>(budget));
    budget -= static_cast<int64_t>(allowed);
    return static_cast<ssize_t>(allowed);
}

ssize_t SysRead(int fd, void* dst, size_t n) {
    ssize_t allowed = Budget(g_readBudget, n);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    for (;;) {
        ssize_t r = ::read(fd, dst, static_cast<size_t>(allowed));
        // Interrupted reads are retried, so a signal is never reported as an error or as the end
        // of the file.
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// Loops because write may move fewer bytes than asked; each round charges the budget again for
// what remains.
bool SysWriteAll(int fd, const uint8_t* src, size_t n) {
    while (n > 0) {
        ssize_t allowed = Budget(g_writeBudget, n);
        if (allowed < 0) {
            errno = EIO;
            return false;
        }
        // Goes through SystemCalls() so that a replacement installed by ScopedFileSystemCalls sees
        // every write.
        ssize_t w = SystemCalls().Write(fd, src, static_cast<size_t>(allowed));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that moves nothing would loop forever, so it becomes an EIO failure.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        src += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

namespace io_faults {
void FailWritesAfter(int64_t bytes) { g_writeBudget = bytes; }
void FailReadsAfter(int64_t bytes) { g_readBudget = bytes; }
void Reset() { g_writeBudget = g_readBudget = -1; }
}  // namespace io_faults

InFile::~InFile() { Close(); }

bool InFile::Open(const std::string& path) {
    Close();
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever. Only a regular
    // file is read, checked on the opened descriptor (a name checked first could be swapped);
    // reads then block as usual.
    fd_ = SystemCalls().OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd_ < 0) return false;
    struct stat st {};
    const int flags = ::fcntl(fd_, F_GETFL);
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // Resets what an earlier file left behind, since Close only closes the descriptor and keeps
    // the flags and the buffer.
    failed_ = eof_ = false;
    buffer_.resize(kBufferSize);
    pos_ = end_ = 0;
    return true;
}

bool InFile::Fill() {
    if (eof_ || failed_) return false;
    ssize_t r = SysRead(fd_, buffer_.data(), buffer_.size());
    if (r < 0) {
        failed_ = true;
        return false;
    }
    if (r == 0) {
        eof_ = true;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(r);
    return true;
}

size_t InFile::ReadSlow(void* dst, size_t n) {
    if (fd_ < 0) {
        failed_ = true;
        return 0;
    }
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        if (pos_ == end_) {
            // Large requests bypass the buffer.
            if (n - done >= buffer_.size()) {
                if (eof_ || failed_) break;
                ssize_t r = SysRead(fd_, out + done, n - done);
                if (r < 0) {
                    failed_ = true;
                    break;
                }
                if (r == 0) {
                    eof_ = true;
                    break;
                }
                done += static_cast<size_t>(r);
                continue;
            }
            if (!Fill()) break;
        }
        // Copies what the buffer holds; a short read from the kernel only means another round of
        // the loop.
        size_t take = std::min(n - done, end_ - pos_);
        std::memcpy(out + done, buffer_.data() + pos_, take);
        pos_ += take;
        done += take;
    }
    return done;
}

bool InFile::AtEnd() {
    if (pos_ < end_) return false;
    // Refills the buffer to learn whether more data follows. A failed read also counts as the end
    // here, so callers tell the two apart by Failed().
    return !Fill();
}

int64_t InFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool InFile::Seek(int64_t offset) {
    if (fd_ < 0) return false;
    if (::lseek(fd_, offset, SEEK_SET) < 0) {
        failed_ = true;
        return false;
    }
    // Drops the buffered bytes and the end flag so that the next read starts at the new offset; an
    // earlier failure stays set.
    pos_ = end_ = 0;
    eof_ = false;
    return true;
}

void InFile::ExpectSequentialReading() {
    if (fd_ >= 0) (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool InFile::OpenDescriptor(int fd) {
    Close();
    // The copy shares the caller's file offset, so rewinding it and reading through it also move
    // the caller's position.
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    failed_ = eof_ = false;
    buffer_.resize(kBufferSize);
    pos_ = end_ = 0;
    return true;
}

void InFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

OutFile::~OutFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool OutFile::Create(const std::string& path, mode_t mode) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = SystemCalls().OpenAt(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    failed_ = fd_ < 0;
    // errno is taken at once, before fstat can change it.
    error_ = failed_ ? errno : 0;
    struct stat st {};
    // Only a regular file is marked for removal by Discard, checked on the opened descriptor
    // rather than on the name.
    regular_ = fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    StartEmpty();
    return fd_ >= 0;
}

bool OutFile::CreateOnDescriptor(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // If any of the three steps fails, the writer is failed and keeps the errno of that step.
    failed_ = fd_ < 0 || ::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0;
    error_ = failed_ ? errno : 0;
    regular_ = false;
    StartEmpty();
    return !failed_;
}

void OutFile::Adopt(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    failed_ = fd_ < 0;
    error_ = failed_ ? EBADF : 0;
    regular_ = false;
    StartEmpty();
}

void OutFile::StartEmpty() {
    buffer_.resize(kBufferSize);
    used_ = 0;
    writeback_ = false;
    written_ = writtenBack_ = 0;
}

int OutFile::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void OutFile::Fail() {
    // Only the first failure's errno is kept, so a later flush or close cannot hide ENOSPC behind
    // another code.
    if (!failed_) error_ = errno;
    failed_ = true;
}

bool OutFile::WriteSlow(const void* src, size_t n) {
    if (fd_ < 0 || failed_) {
        failed_ = true;
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(src);
    // With 60000 bytes buffered, a 5536-byte write exactly fills the 65536-byte buffer and is
    // copied, 6000 bytes flush the buffer first, and 65536 bytes or more flush and then go
    // straight to the descriptor.
    if (used_ + n > buffer_.size() || n >= buffer_.size()) {
        if (!Flush()) return false;
        if (n >= buffer_.size()) return WriteThrough(p, n);
    }
    std::memcpy(buffer_.data() + used_, p, n);
    used_ += n;
    return true;
}

bool OutFile::Flush() {
    if (fd_ < 0 || failed_) {
        failed_ = true;
        return false;
    }
    if (used_ > 0) {
        const size_t n = used_;
        // The buffer is emptied before the write so that a failed write is not sent again later;
        // the failure is sticky anyway.
        used_ = 0;
        return WriteThrough(buffer_.data(), n);
    }
    return !failed_;
}

bool OutFile::WriteThrough(const uint8_t* src, size_t n) {
    if (!SysWriteAll(fd_, src, n)) {
        Fail();
        return false;
    }
    written_ += n;
    // Only a hint: a failure here shows again, and is reported, at the sync.
    constexpr uint64_t kWritebackStep = 8 * 1024 * 1024;
    // Once 8 MiB have been handed on since the last hint, the disk is asked to start writing that
    // range, and the next hint begins where this one ended.
    if (writeback_ && written_ - writtenBack_ >= kWritebackStep) {
        (void)::sync_file_range(fd_, static_cast<off_t>(writtenBack_),
                                static_cast<off_t>(written_ - writtenBack_), SYNC_FILE_RANGE_WRITE);
        writtenBack_ = written_;
    }
    return true;
}

bool OutFile::Sync() {
    if (!Flush()) return false;
    // A failed sync marks the writer failed, so Close reports it as well.
    if (SystemCalls().SyncFile(fd_) != 0) Fail();
    return !failed_;
}

bool OutFile::Close() {
    if (fd_ < 0) return false;
    bool ok = Flush();
    // A close error counts only when everything before it succeeded, so the errno kept is always
    // that of the first failure.
    if (::close(fd_) != 0 && ok) {
        Fail();
        ok = false;
    }
    fd_ = -1;
    if (!ok) failed_ = true;
    return ok;
}

void OutFile::Discard(const std::string& path) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    failed_ = true;
    // regular_ is set only by Create after fstat, so nothing else is ever unlinked.
    if (regular_) ::unlink(path.c_str());
    regular_ = false;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // lstat makes a symbolic link count as existing even when it points nowhere.
    return ::lstat(path.c_str(), &st) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

int64_t FileSize(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so this is the size of the target.
    if (::stat(path.c_str(), &st) != 0) return -1;
    return st.st_size;
}

}  // namespace orvekan
