// Replacing a small file so that a reader sees either the old content or the whole new one.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace orvekan {

// Writes `bytes` to a new file beside `path` (its name + ".new"), puts it on the disk and
// renames it over `path`. On any failure the new file is removed, `path` is left exactly as it
// was, `error` says what failed and the result is false.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 std::string* error = nullptr);

}  // namespace orvekan
