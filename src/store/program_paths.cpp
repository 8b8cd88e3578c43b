#include "store/program_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

std::string ResolveProgramDir(std::string* error) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        std::string h = home;
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        base = (h == "/" ? std::string() : h) + "/.local/share";
    } else {
        if (error) *error = "neither XDG_DATA_HOME nor HOME names an absolute folder";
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
    // Owner-only: the folder holds the own public password, the address book and, for a
    // moment, plain text in the work files.
    if (!MakeDir(dir, 0700, error)) return {};
    return dir + "/";
}

}  // namespace orvekan
