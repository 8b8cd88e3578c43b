#include "store/atomic_file.h"

#include <cerrno>
#include <cstring>

#include "common/durable_output.h"

namespace orvekan {

// Writes `bytes` through DurableOutput and turns each failed step into a message in `error`.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 std::string* error) {
    DurableOutput output;
    auto fail = [&](const char* step) {
        // errno is saved before the string operations can change it.
        const int saved = errno;
        if (error) *error = std::string(step) + " " + path + ": " + std::strerror(saved);
        return false;
    };
    if (!output.Create(path, mode)) return fail("cannot create");
    output.file().Write(bytes.data(), bytes.size());
    if (!output.Commit()) return fail(output.error() == DurableError::kCannotCommit ? "cannot rename" : "cannot write");
    return true;
}

}  // namespace orvekan
