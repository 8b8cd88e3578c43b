// Conversion between the UTF-8 text we keep in memory and the Japanese Windows code page
// (CP932) that our file formats store. glibc's "CP932" is used on purpose: its "SHIFT_JIS"
// rejects characters such as ～ ① ㈱ that Japanese Windows text uses all the time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvekan {

// True when iconv can convert between UTF-8 and CP932 (glibc ships the converter as a module
// that a minimal system may lack). Without it every conversion below fails; callers that turn
// a failure into a message check this first, so that the message names the missing converter
// rather than a character.
bool Cp932Available();

// The message for a missing converter.
constexpr std::string_view kCp932Unavailable =
    "CP932 conversion is not available: iconv has no CP932 converter (glibc's gconv modules)";

// UTF-8 -> CP932. A character that CP932 cannot hold (an emoji, most non-Japanese scripts)
// makes the whole conversion fail: nothing is dropped or replaced silently. When
// `badOffset` is given it receives the byte offset of the first such character.
std::optional<std::string> Utf8ToCp932(std::string_view utf8, size_t* badOffset = nullptr);

// CP932 -> UTF-8, strict: an invalid byte sequence makes the conversion fail.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// CP932 -> UTF-8 for display and for names read from files made by others: every byte that
// does not form a valid character becomes U+FFFD, so the result always exists and the
// damage stays visible.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// Number of bytes the UTF-8 text takes in CP932, or nullopt when it cannot be converted.
std::optional<size_t> Cp932Length(std::string_view utf8);

// True when the byte opens a double-byte CP932 character.
inline bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The longest prefix of a CP932 string that has at most `maxBytes` bytes and does not end
// in the middle of a double-byte character.
std::string_view Cp932Truncate(std::string_view cp932, size_t maxBytes);

// The longest prefix of a UTF-8 text whose CP932 form has at most `maxBytes` bytes. Used to
// cut input fields at their byte limits without splitting a character.
std::string Utf8TruncateToCp932Bytes(std::string_view utf8, size_t maxBytes);

}  // namespace orvekan
