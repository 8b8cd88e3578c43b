#include "archiver/unnamed_temp.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orvekan {

UnnamedTempFile::~UnnamedTempFile() { Close(); }

void UnnamedTempFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    inMemory_ = false;
}

bool UnnamedTempFile::Create(const std::string& dir, uint64_t expectedSize) {
    Close();
    if (expectedSize <= kInMemoryLimit) {
        // A kernel or sandbox without memfd_create falls through to the file on disk.
        fd_ = ::memfd_create("orvekan-staging", MFD_CLOEXEC);
        if (fd_ >= 0) {
            inMemory_ = true;
            return true;
        }
    }
    fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    // File systems without O_TMPFILE: a fresh private name, gone again before any data is in it.
    std::string name = dir + ".orvek-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    if (::unlink(name.c_str()) != 0) {
        Close();
        return false;
    }
    return true;
}

}  // namespace orvekan
