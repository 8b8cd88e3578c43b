// The name of an input as a container stores it, and the longest base a name may have. The rules
// that settle an output's name (same file as the input, a clash with an existing file) live in
// output_settling.h.
#pragma once

#include <string>
#include <string_view>

namespace orvekan {

// Longest base of a stored or generated name, in CP932 bytes.
constexpr size_t kMaxBaseBytes = 70;

// The stored name of an input file: its name part with the base cut to 70 CP932 bytes, the
// extension kept.
std::string StoredSourceName(std::string_view inputPath);

}  // namespace orvekan
