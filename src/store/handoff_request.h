// The request a second start of the desktop program sends to the running one over the local
// socket "orvekan.sock" in `ProgramDir`: the file named on its command line (empty: none), to be
// opened by the running program as if it had been named at its own start. The answer is one
// byte, taken or refused; a refused start tells the person that Orvekan is already running.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvekan {

// A tag, a little-endian 32-bit byte count, then the path in UTF-8.
constexpr std::string_view kHandoffTag = "OVH1";
constexpr size_t kHandoffHeaderSize = 8;
// Far above any path the file system takes; a longer count is garbage, not a path.
constexpr size_t kMaxHandoffPathBytes = 64 * 1024;

constexpr char kHandoffTaken = 'T';
constexpr char kHandoffRefused = 'R';

std::string EncodeHandoffRequest(const std::string& path);

enum class HandoffParse {
    Incomplete,  // read on: the request has not arrived whole
    Complete,    // `path` holds the handed file
    Invalid,     // not a request of ours, or one with a nonsensical length
};

// Parses the bytes received so far.
HandoffParse ParseHandoffRequest(std::string_view bytes, std::string& path);

}  // namespace orvekan
