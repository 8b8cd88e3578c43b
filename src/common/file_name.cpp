/*
 * Splits paths and stored names into folder, name, extension and base by offsets, and returns
 * views into the caller's text, which must outlive them. NameStart finds where the last part
 * begins, ExtStart finds the last dot within that part, and Ext and Base cut the text at those two
 * offsets; the public functions only choose the flavour. The CP932 flavour steps over the byte
 * after each lead byte, so a trail byte is never read as a separator or a dot.
 */
#include "common/file_name.h"

#include "common/cp932.h"

namespace orvekan {
namespace {

// Offset just behind the last separator, or 0. With `dbcs` the bytes are walked character by
// character so that a trail byte is never mistaken for a separator.
size_t NameStart(std::string_view s, bool dbcs) {
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (dbcs && IsCp932LeadByte(c)) {
            // A lead byte at the very end has no trail byte; this increment then ends the loop.
            ++i;  // skip the trail byte
            continue;
        }
        if (c == '/' || (dbcs && (c == '\\' || c == ':'))) start = i + 1;
    }
    return start;
}

// Offset of the extension's dot inside the name part, or npos.
size_t ExtStart(std::string_view s, bool dbcs) {
    size_t start = NameStart(s, dbcs);
    size_t dot = std::string_view::npos;
    for (size_t i = start; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (dbcs && IsCp932LeadByte(c)) {
            ++i;
            continue;
        }
        // The last dot wins, so "a.tar.gz" gives ".gz".
        if (c == '.') dot = i;
    }
    return dot;
}

std::string_view Ext(std::string_view s, bool dbcs) {
    size_t dot = ExtStart(s, dbcs);
    return dot == std::string_view::npos ? std::string_view() : s.substr(dot);
}

std::string_view Base(std::string_view s, bool dbcs) {
    size_t start = NameStart(s, dbcs);
    size_t dot = ExtStart(s, dbcs);
    // "a/b/c.txt" has its name start at 4 and its dot at 5, giving "c"; without a dot the whole
    // name is returned.
    return dot == std::string_view::npos ? s.substr(start) : s.substr(start, dot - start);
}

}  // namespace

std::string_view PathDir(std::string_view path) { return path.substr(0, NameStart(path, false)); }
std::string_view PathName(std::string_view path) { return path.substr(NameStart(path, false)); }
std::string_view PathExt(std::string_view path) { return Ext(path, false); }
std::string_view PathBase(std::string_view path) { return Base(path, false); }

std::string ChangePathExt(std::string_view path, std::string_view ext) {
    size_t dot = ExtStart(path, false);
    // A dot in a folder name is ignored because ExtStart searches only the name part, so "a.d/b"
    // with ".cry" becomes "a.d/b.cry".
    std::string out(dot == std::string_view::npos ? path : path.substr(0, dot));
    out += ext;
    return out;
}

std::string WithTrailingSlash(std::string_view dir) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

std::string_view Cp932NameDir(std::string_view name) { return name.substr(0, NameStart(name, true)); }
std::string_view Cp932NameFile(std::string_view name) { return name.substr(NameStart(name, true)); }
std::string_view Cp932NameExt(std::string_view name) { return Ext(name, true); }
std::string_view Cp932NameBase(std::string_view name) { return Base(name, true); }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII letters are folded; CP932 and UTF-8 bytes compare exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace orvekan
