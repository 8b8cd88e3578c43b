// Base64 as the age format uses it: the standard alphabet, and only canonical encodings are
// accepted (no ignored characters, unused bits zero), because a second spelling of the same
// bytes would let a header be changed without changing what it says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvekan {

using Bytes = std::vector<uint8_t>;

// Without "=" padding (header arguments, stanza bodies, the MAC).
std::string EncodeBase64Raw(const uint8_t* data, size_t n);
std::optional<Bytes> DecodeBase64Raw(std::string_view text);
// With "=" padding (the armour); the padding must be exactly what the length asks for.
std::string EncodeBase64Padded(const uint8_t* data, size_t n);
std::optional<Bytes> DecodeBase64Padded(std::string_view text);
// The same into a buffer the caller holds (for the armour's many short lines): false when the
// text is not canonical or decodes to more than `capacity` bytes.
bool DecodeBase64Into(std::string_view text, bool padded, uint8_t* out, size_t capacity,
                      size_t& length);
// Appends the padded encoding of `n` bytes to `text`.
void AppendBase64Padded(const uint8_t* data, size_t n, std::string& text);
// Writes the padded encoding of `n` bytes to `out`, which has room for (n + 2) / 3 * 4
// characters; returns how many were written. Not constant-time: for public bytes only.
size_t EncodeBase64PaddedInto(const uint8_t* data, size_t n, char* out);

}  // namespace orvekan
