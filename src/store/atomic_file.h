// Replacing a small file so that a reader sees either the old content or the whole new one.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace orvekan {

// Writes `bytes` through the program's commit path (common/durable_output.h) and gives the file
// `mode`. On any failure `path` is left exactly as it was, `error` says what failed and the
// result is false.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode,
                 std::string* error = nullptr);

}  // namespace orvekan
