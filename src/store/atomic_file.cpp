#include "store/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_io.h"

namespace orvekan {

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 std::string* error) {
    const std::string fresh = path + ".new";
    auto fail = [&](const char* step) {
        if (error) *error = std::string(step) + " " + fresh + ": " + std::strerror(errno);
        return false;
    };
    OutFile out;
    if (!out.Create(fresh, mode)) return fail("cannot create");
    if (!out.Write(bytes.data(), bytes.size()) || !out.Sync() || !out.Close()) {
        bool ok = fail("cannot write");
        out.Close();
        RemoveFile(fresh);
        return ok;
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0) {
        bool ok = fail("cannot rename");
        RemoveFile(fresh);
        return ok;
    }
    return true;
}

}  // namespace orvekan
