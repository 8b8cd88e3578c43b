// File-name parts: directory (with its trailing separator), name, extension (with its dot) and
// base (name without extension).
//
// Two flavours: paths of this machine are UTF-8 and separated by "/"; names stored in our file
// formats are CP932 byte strings that may also carry Windows separators "\" and ":". In CP932 the
// second byte of a double-byte character can be 0x5C ("\"), as in "ソ" (0x83 0x5C), and is
// never taken for a separator.
#pragma once

#include <string>
#include <string_view>

namespace orvekan {

// UTF-8 paths with "/" separators.
std::string_view PathDir(std::string_view path);   // "a/b/c.txt" -> "a/b/"
std::string_view PathName(std::string_view path);  // "a/b/c.txt" -> "c.txt"
std::string_view PathExt(std::string_view path);   // "a/b/c.txt" -> ".txt"; "a/.b" -> ".b"
std::string_view PathBase(std::string_view path);  // "a/b/c.txt" -> "c"
std::string ChangePathExt(std::string_view path, std::string_view ext);
// Adds a trailing "/" unless the text is empty or already ends in one.
std::string WithTrailingSlash(std::string_view dir);

// CP932 names; separators "\", "/" and ":", double-byte aware.
std::string_view Cp932NameDir(std::string_view name);
std::string_view Cp932NameFile(std::string_view name);
std::string_view Cp932NameExt(std::string_view name);
std::string_view Cp932NameBase(std::string_view name);

// ASCII case-insensitive comparison, for extensions such as ".cry" and ".CRY".
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace orvekan
