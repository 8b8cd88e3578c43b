// The files through which mail text travels: the plain text the engine encrypts, the decrypted
// text it hands back, the text files the panes load and save.
//
// A Japanese Windows peer expects CP932 with CR LF line ends, so that is what is written
// whenever every character fits. A text CP932 cannot hold (an emoji, a Hangul syllable) is
// written as UTF-8 behind a byte-order mark instead of losing characters. Reading recognises
// both, and plain UTF-8 from peers that write it without a mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvekan {

// The three UTF-8 bytes that mark a UTF-8 text file.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Editor text (UTF-8, lines ended by LF) -> file bytes with CR LF line ends.
std::string EncodeMailText(std::string_view utf8);

// File bytes -> editor text (UTF-8, lines ended by LF). Never fails: bytes that are neither
// CP932 nor UTF-8 become U+FFFD, so damage stays visible.
std::string DecodeMailText(std::string_view bytes);

// True when `bytes` is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view bytes);

// Whole-file helpers; `error` receives the reason of a failure. Written files are readable by
// the owner only: they may hold the plain text of a mail.
bool WriteMailTextFile(const std::string& path, std::string_view utf8, std::string* error);
std::optional<std::string> ReadMailTextFile(const std::string& path, std::string* error);

}  // namespace orvekan
