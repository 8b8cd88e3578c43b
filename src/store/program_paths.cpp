#include "store/program_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace orvekan {

std::string ResolveProgramDir() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    // Create the parents as needed (they are ordinary folders of the user).
    for (size_t i = 1; i <= base.size(); ++i) {
        if (i == base.size() || base[i] == '/') {
            std::string part = base.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return {};
        }
    }
    std::string dir = base + "/orvekan";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return dir + "/";
}

}  // namespace orvekan
