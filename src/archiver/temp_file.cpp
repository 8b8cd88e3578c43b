/*
 * Creates an empty file under a random name beside the target and keeps only its path. The file is
 * later either renamed onto the target or unlinked. An interrupt cleanup registration stays in
 * force exactly while the path is held.
 */
#include "archiver/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace orvekan {

SiblingTempFile::~SiblingTempFile() { Discard(); }

bool SiblingTempFile::Create(const std::string& dir, mode_t mode) {
    Discard();
    std::random_device rd;
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string name = dir + ".lha-tmp-";
        for (int i = 0; i < 10; ++i) name.push_back(kDigits[rd() % 36]);
        // O_EXCL makes each attempt claim a name that nothing else holds, and O_NOFOLLOW refuses a
        // symbolic link there. Only EEXIST leads to another of the 64 tries.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            ::close(fd);
            path_ = name;
            cleanup_ = CleanupRegistration(path_, CleanupAction::kRemove);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool SiblingTempFile::CommitTo(const std::string& target) {
    if (path_.empty()) return false;
    if (::rename(path_.c_str(), target.c_str()) != 0) {
        Discard();
        return false;
    }
    // The registration is released only after the rename succeeds, so an interrupt from then on
    // leaves the committed file alone.
    cleanup_.Release();
    path_.clear();
    return true;
}

void SiblingTempFile::Discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    cleanup_.Release();
    path_.clear();
}

}  // namespace orvekan
