#include "engine/folder_header_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvekan {
namespace {

FileStamp StampOf(const struct stat& st) {
    return {static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

FolderHeaderReader::FolderHeaderReader(const std::string& directory) : directory_(directory) {
    dirFd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderHeaderReader::~FolderHeaderReader() {
    if (dirFd_ >= 0) ::close(dirFd_);
}

bool FolderHeaderReader::Stamp(const std::string& name, FileStamp& stamp) const {
    struct stat st {};
    if (dirFd_ < 0 || ::fstatat(dirFd_, name.c_str(), &st, 0) != 0) return false;
    stamp = StampOf(st);
    return true;
}

int FolderHeaderReader::OpenFile(const std::string& name) const {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever; reads of a
    // regular file do not heed it.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (noAccessTime_.load(std::memory_order_relaxed)) {
        const int fd = ::openat(dirFd_, name.c_str(), kFlags | O_NOATIME);
        if (fd >= 0 || errno != EPERM) return fd;
        noAccessTime_.store(false, std::memory_order_relaxed);
    }
    return ::openat(dirFd_, name.c_str(), kFlags);
}

HeaderLook FolderHeaderReader::Read(const std::string& name) const {
    HeaderLook look;
    if (dirFd_ < 0) return look;
    const int fd = OpenFile(name);
    if (fd < 0) {
        // Present but not readable (no permission): known by its stamp, not a container.
        look.present = Stamp(name, look.stamp);
        return look;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        look.present = Stamp(name, look.stamp);
        return look;
    }
    look.present = true;
    look.stamp = StampOf(st);
    // Only a regular file is read: the name could stand for a device or a FIFO.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return look;
    }
    look.prefix.resize(kHeaderPrefixSize);
    ssize_t n;
    do {
        n = ::pread(fd, look.prefix.data(), kHeaderPrefixSize, 0);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n < 0) {
        look.prefix.clear();
        look.kind = kContainerNone;  // as a file whose first read fails
        return look;
    }
    look.prefix.resize(static_cast<size_t>(n));
    const bool whole = static_cast<size_t>(n) < kHeaderPrefixSize;
    look.kind = ClassifyHeaderPrefix(name, reinterpret_cast<const uint8_t*>(look.prefix.data()),
                                     look.prefix.size(), whole, look.header);
    if (look.kind == kContainerNeedsMore) {
        look.kind = ReadContainerHeader(directory_ + "/" + name, look.header);
    }
    return look;
}

}  // namespace orvekan
