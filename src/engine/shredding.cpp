#include "engine/shredding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/file_name.h"
#include "common/file_system_calls.h"

namespace orvekan {
namespace {

constexpr uint8_t kPattern = 0xCC;
constexpr size_t kPatternBlock = 256;
// The 256-byte pattern blocks go to the disk 256 of them per system call.
constexpr size_t kBlocksPerWrite = 256;

bool OverwriteAll(int fd, off_t size) {
    static uint8_t pattern[kPatternBlock * kBlocksPerWrite];
    static bool filled = false;
    if (!filled) {
        std::memset(pattern, kPattern, sizeof pattern);
        filled = true;
    }
    off_t offset = 0;
    while (offset < size) {
        const size_t n = static_cast<size_t>(std::min<off_t>(size - offset, sizeof pattern));
        const ssize_t w = SystemCalls().PositionedWrite(fd, pattern, n, offset);
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = EIO;
        if (w <= 0) return false;
        offset += w;
    }
    return true;
}

// Whether unlink() will be allowed to remove the name: write and search permission on its
// folder, and in a folder with the sticky bit (such as /tmp) ownership of the file or of the
// folder. Checked before the overwrite: a file that was overwritten and then could not be
// removed would be destroyed in place while its name stays.
bool CanRemove(const std::string& path, const struct stat& file) {
    const std::string_view dir = PathDir(path);
    const std::string folder = dir.empty() ? std::string(".") : std::string(dir);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    const uid_t me = ::geteuid();
    if ((st.st_mode & S_ISVTX) && me != 0 && me != file.st_uid && me != st.st_uid) return false;
    return true;
}

}  // namespace

ShredResult ShredFile(int mode, const std::string& path, PersonQuestions* questions) {
    return ShredFileWithReason(mode, path, questions).result;
}

ShredOutcome ShredFileWithReason(int mode, const std::string& path, PersonQuestions* questions) {
    const auto failed = [](ShredFailure failure, int error = 0) {
        return ShredOutcome{ShredResult::kFailed, failure, error};
    };
    if (mode == 1) {
        if (!questions) return {ShredResult::kDeclined};
        const PersonQuestion question{.kind = PersonQuestionKind::kShred, .name = path, .numbered = {}, .personOnly = false};
        if (!questions->Ask(question)) return {ShredResult::kDeclined};
    }
    // Only the named file: a symbolic link is refused, never followed to its target, and so is
    // anything that is not a regular file.
    const int fd = SystemCalls().OpenAt(AT_FDCWD, path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return failed(ShredFailure::kCannotOpen, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(ShredFailure::kNotRegularFile);
    }
    if (!CanRemove(path, st)) {
        ::close(fd);
        return failed(ShredFailure::kFolderForbids);
    }
    if (st.st_nlink > 1) {
        ::close(fd);
        if (SystemCalls().UnlinkAt(AT_FDCWD, path.c_str()) != 0) return failed(ShredFailure::kCannotRemove, errno);
        return {ShredResult::kNameOnlyRemoved};
    }
    // The overwrite must reach the disk before the name goes, or it may never be written at all.
    int error = 0;
    bool ok = OverwriteAll(fd, st.st_size) && SystemCalls().SyncFile(fd) == 0;
    if (!ok) error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) return failed(ShredFailure::kCannotOverwrite, error);
    // A file that could not be removed still exists (overwritten): that is not a success.
    if (SystemCalls().UnlinkAt(AT_FDCWD, path.c_str()) != 0) return failed(ShredFailure::kCannotRemove, errno);
    return {ShredResult::kShredded};
}

}  // namespace orvekan
