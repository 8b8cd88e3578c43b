/*
 * Decides which stored entry names may be extracted and converts new names to CP932. Stored paths
 * are walked byte by byte, and a CP932 lead byte together with a following trail byte counts as
 * one unit, so a trail byte equal to "\" or "/" never splits a path. SplitStored, StoredDirPart
 * and the last check in NewEntryNameCp932 all rely on that rule.
 */
#include "archiver/lha_names.h"

#include <vector>

#include "common/byte_order.h"
#include "common/cp932.h"

namespace orvekan {
namespace {

bool IsSeparator(unsigned char c) { return c == '\\' || c == '/' || c == 0xFF; }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Splits a raw stored path into its components (empty ones included).
std::vector<std::string> SplitStored(const std::string& raw) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < raw.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (IsCp932LeadByte(c) && i + 1 < raw.size() && IsTrailByte(static_cast<unsigned char>(raw[i + 1]))) {
            parts.back() += raw.substr(i, 2);
            ++i;
            continue;
        }
        if (IsSeparator(c)) {
            parts.emplace_back();
            continue;
        }
        parts.back().push_back(static_cast<char>(c));
    }
    return parts;
}

bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte's high bits: 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. A continuation byte, or 0xF8 and above, in lead position
        // gives 0 and fails.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

LhaStatus BadName(const std::string& what) { return LhaStatus::Fail(LhaError::BadName, what); }

}  // namespace

// Example: "docs\\sub\\a.txt" gives "docs\\sub\\", and a name with no separator gives "".
std::string StoredDirPart(const std::string& raw) {
    size_t cut = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (IsCp932LeadByte(c) && i + 1 < raw.size() && IsTrailByte(static_cast<unsigned char>(raw[i + 1]))) {
            ++i;
            continue;
        }
        if (IsSeparator(c)) cut = i + 1;
    }
    return raw.substr(0, cut);
}

LhaStatus ExtractedFileName(const LhaEntryHeader& header, std::string* utf8Name) {
    std::string dir = header.StoredDir();
    std::string name = header.StoredName();
    std::string path = dir;
    // A directory without a trailing separator gets 0xFF, so the join still splits there. For
    // example, "docs" plus "a.txt" becomes "docs" 0xFF "a.txt", which splits into
    // {"docs","a.txt"}.
    if (!path.empty() && !IsSeparator(static_cast<unsigned char>(path.back()))) path.push_back('\xFF');
    path += name;
    // These checks run on the whole raw path before it is split, so a ".." or ":" in a directory
    // part that is later dropped still refuses the entry.
    if (path.empty()) return BadName("empty name");
    if (path.find('\0') != std::string::npos) return BadName("NUL byte in name");
    if (path.find(':') != std::string::npos) return BadName("drive or stream name");
    if (IsSeparator(static_cast<unsigned char>(path[0]))) return BadName("absolute path");
    std::vector<std::string> parts = SplitStored(path);
    for (const std::string& p : parts)
        if (p == "..") return BadName("\"..\" in path");
    const std::string& file = parts.back();
    if (file.empty() || file == "." || file == "..") return BadName("no file name");

    std::string out;
    const LhaExtHeader* cp = header.FindExt(kExtCodePage);
    // The code page is read as a little-endian 32-bit value from its first four bytes. A shorter
    // record counts as no code page.
    bool utf8 = cp && cp->data.size() >= 4 &&
                LoadLe32(reinterpret_cast<const uint8_t*>(cp->data.data())) == 65001;
    if (utf8 && IsValidUtf8(file)) {
        out = file;
    } else if (auto strict = Cp932ToUtf8(file)) {
        out = *strict;
    } else {
        out = Cp932ToUtf8Lossy(file);
    }
    // Decoding cannot make a separator out of what was split above, but the check is cheap.
    if (out.empty() || out == "." || out == ".." || out.find('/') != std::string::npos)
        return BadName("no usable file name");
    *utf8Name = std::move(out);
    return LhaStatus::Ok();
}

LhaStatus NewEntryNameCp932(const std::string& utf8Name, std::string* cp932) {
    if (utf8Name.empty() || utf8Name == "." || utf8Name == "..") return BadName("no file name");
    for (unsigned char c : utf8Name) {
        if (c < 0x20 || c == 0x7F) return BadName("control character in name");
        if (c == '/' || c == '\\' || c == ':') return BadName("separator in name");
    }
    auto converted = Utf8ToCp932(utf8Name);
    if (!converted) {
        // The detail tells apart a name the converter cannot write from a system that has no CP932
        // converter at all.
        return BadName(Cp932Available() ? "name cannot be written in CP932"
                                        : "no CP932 converter in iconv");
    }
    // Some characters (U+00A5 YEN SIGN) map one way onto the byte of "\".
    if (SplitStored(*converted).size() != 1) return BadName("separator in name");
    *cp932 = std::move(*converted);
    return LhaStatus::Ok();
}

}  // namespace orvekan
