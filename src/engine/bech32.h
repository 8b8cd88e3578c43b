// Bech32: a human-readable part, the separator "1", 5-bit data and a six-character checksum.
// Age keys and recipients are written this way; unlike the original definition there is no
// limit on the length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvekan {

struct Bech32Data {
    std::string hrp;  // lower case
    std::vector<uint8_t> bytes;
};

// Encodes `bytes` (8-bit) under `hrp`, in lower case. An empty or invalid hrp gives "".
std::string EncodeBech32(std::string_view hrp, const std::vector<uint8_t>& bytes);
// Decodes an all-lower or all-upper case string; nothing for a mixed case, a bad character, a
// wrong checksum or padding bits that are not zero.
std::optional<Bech32Data> DecodeBech32(std::string_view text);

}  // namespace orvekan
