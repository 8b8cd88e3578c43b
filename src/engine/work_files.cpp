#include "engine/work_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/shredding.h"

namespace orvekan {
namespace {

// Shreds a regular file, empties and removes a real folder, and removes anything else (a
// symbolic link, a FIFO) by its own name.
void SweepEntry(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISREG(st.st_mode)) {
        ShredFile(0, path);
    } else if (S_ISDIR(st.st_mode)) {
        // Opened without following a link that replaced the folder since the look.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") SweepEntry(path + "/" + name);
            }
            ::closedir(d);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

}  // namespace

bool PrepareWorkFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace orvekan

namespace orvekan {

void SweepStaleWorkFiles(const std::string& programDir) {
    for (const char* name : {"temp.lzh", "temp1.cry", "temp2.cry", "extract", kMailPlainFile, kMailCipherFile}) {
        SweepEntry(programDir + name);
    }
}

}  // namespace orvekan
