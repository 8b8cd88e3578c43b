#include "store/program_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvekan {
namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// mkdir that accepts an existing directory but not an existing file of that name.
bool MakeDir(const std::string& path, mode_t mode, std::string* error) {
    if (mkdir(path.c_str(), mode) == 0) return true;
    if (errno != EEXIST) return Fail(error, path);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return Fail(error, path);
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return Fail(error, path);
    }
    return true;
}

}  // namespace

std::string UserHomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

namespace {

// The data folder holds the own public password, the address book and, for a moment, plain
// text in the work files: nobody but its owner may look in. A folder made earlier with looser
// permissions (by hand, or under another umask) is tightened; one that belongs to somebody else
// is refused.
bool OwnerOnly(const std::string& dir, std::string* error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) return Fail(error, dir);
    if (st.st_uid != geteuid()) {
        if (error) *error = dir + ": the folder belongs to another user";
        return false;
    }
    if ((st.st_mode & 077) == 0) return true;
    if (chmod(dir.c_str(), st.st_mode & 0700) != 0) return Fail(error, dir);
    return true;
}

}  // namespace

std::string ResolveProgramDir(std::string* error) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (std::string h = UserHomeFolder(); !h.empty()) {
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        base = (h == "/" ? std::string() : h) + "/.local/share";
    } else {
        if (error) {
            *error = "neither XDG_DATA_HOME, HOME nor the password database names an absolute folder";
        }
        return {};
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The parents are ordinary folders of the user; make them as the shell would.
    for (size_t i = 1; i <= base.size(); ++i) {
        if (i == base.size() || base[i] == '/') {
            if (!MakeDir(base.substr(0, i), 0755, error)) return {};
        }
    }
    std::string dir = (base == "/" ? std::string() : base) + "/orvekan";
    if (!MakeDir(dir, 0700, error) || !OwnerOnly(dir, error)) return {};
    return dir + "/";
}

}  // namespace orvekan
