// Entry names: stored names are raw bytes (CP932 from Windows packers) whose directory parts may
// be separated by "\", "/" or 0xFF. We decide here which stored names are safe to extract and
// what they become on this machine.
#pragma once

#include <string>

#include "archiver/lha_header.h"
#include "archiver/lha_status.h"

namespace orvekan {

// The stored directory part of a raw name, through its last separator ("" when none).
// Double-byte aware: the second byte of a CP932 character is never a separator.
std::string StoredDirPart(const std::string& raw);

// The UTF-8 file name an entry is extracted under, its stored directories dropped. Refused
// (BadName): an absolute path, a drive letter, a ".." component anywhere, a NUL byte, or a file
// part that is empty, "." or "..". The name is decoded as UTF-8 when the header's code page says
// 65001, else as CP932; bytes that are not valid there become U+FFFD, so that archives from other
// systems still extract and the damage stays visible.
LhaStatus ExtractedFileName(const LhaEntryHeader& header, std::string* utf8Name);

// Checks a new entry name given in UTF-8 and converts it to CP932. Refused: empty, ".", "..",
// a path separator, a control character, or a character CP932 cannot hold.
LhaStatus NewEntryNameCp932(const std::string& utf8Name, std::string* cp932);

}  // namespace orvekan
