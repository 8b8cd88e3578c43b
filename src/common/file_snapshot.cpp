/*
 * Records a file's fstat when it is opened, then later compares size, modification time and change
 * time through the descriptor and checks that the path still names the same device and inode.
 */
#include "common/file_snapshot.h"

namespace orvekan {
namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::optional<FileSnapshot> FileSnapshot::Of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileSnapshot(st);
}

bool FileSnapshot::Unchanged(int fd, const std::string& path) const {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if (now.st_size != st_.st_size || !SameTime(now.st_mtim, st_.st_mtim) ||
        !SameTime(now.st_ctim, st_.st_ctim)) {
        return false;
    }
    struct stat named {};
    // A path that no longer exists counts as changed.
    return ::stat(path.c_str(), &named) == 0 && named.st_dev == st_.st_dev && named.st_ino == st_.st_ino;
}

}  // namespace orvekan
