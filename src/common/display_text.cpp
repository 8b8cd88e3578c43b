#include "common/display_text.h"

#include <cstdint>

namespace orvekan {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the UTF-8 sequence at `i` (strictly: no overlong forms, no surrogates, nothing above
// U+10FFFF) and advances `i` past it; an invalid byte yields kInvalid and advances by one.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kInvalid;
    }
    if (i + length > s.size()) {
        ++i;
        return kInvalid;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += length;
    return cp;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Marks that reorder the text around them, so that a name could show another extension.
bool IsBidiControl(char32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// `prefix` and `value` in at least `digits` hexadecimal digits.
std::string Hex(std::string_view prefix, unsigned value, int digits, bool upper = true) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
    std::string out(prefix);
    for (int i = digits - 1; i >= 0; --i) out += alphabet[(value >> (4 * i)) & 0xF];
    return out;
}

// Copies `text`, putting `escape(codePoint, firstByte)` in place of every character (or
// invalid byte, code point kInvalid) for which it returns something.
template <typename Escape>
std::string Rewrite(std::string_view text, Escape escape) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t cp = NextCodePoint(text, i);
        const std::string replacement = escape(cp, static_cast<uint8_t>(text[start]));
        if (replacement.empty()) {
            out.append(text.substr(start, i - start));
        } else {
            out += replacement;
        }
    }
    return out;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
    return Rewrite(text, [](char32_t cp, uint8_t byte) -> std::string {
        if (cp == kInvalid) return Hex("\\x", byte, 2);
        if (cp == '\t') return "\\t";
        if (cp == '\n') return "\\n";
        if (cp == '\r') return "\\r";
        if (cp < 0x80 && IsControl(cp)) return Hex("\\x", static_cast<unsigned>(cp), 2);
        if (IsControl(cp) || IsBidiControl(cp)) return Hex("\\u", static_cast<unsigned>(cp), 4);
        return {};
    });
}

std::string ReplaceEscaped(std::string_view text, char replacement) {
    return Rewrite(text, [replacement](char32_t cp, uint8_t) -> std::string {
        if (cp == kInvalid || IsControl(cp) || IsBidiControl(cp)) return std::string(1, replacement);
        return {};
    });
}

std::string JsonQuoted(std::string_view text) {
    return "\"" + Rewrite(text, [](char32_t cp, uint8_t) -> std::string {
        if (cp == kInvalid) return "\\ufffd";
        if (cp == '"') return "\\\"";
        if (cp == '\\') return "\\\\";
        if (cp == '\n') return "\\n";
        if (cp == '\r') return "\\r";
        if (cp == '\t') return "\\t";
        if (IsControl(cp) || IsBidiControl(cp)) return Hex("\\u", static_cast<unsigned>(cp), 4, false);
        return {};
    }) + "\"";
}

}  // namespace orvekan
