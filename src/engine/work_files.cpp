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

void SweepStaleWorkFiles(const std::string& programDir) {
    for (const char* name : {"temp.lzh", "temp1.cry", "temp2.cry", "extract", kMailPlainFile, kMailCipherFile}) {
        SweepEntry(programDir + name);
    }
}

}  // namespace orvekan
