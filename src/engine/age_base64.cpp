#include "engine/age_base64.h"

#include <sodium.h>

#include <array>

namespace orvekan {
namespace {

std::string Encode(const uint8_t* data, size_t n, int variant) {
    if (n == 0) return {};  // libsodium takes no null pointer, which an empty vector may give
    std::string out(sodium_base64_encoded_len(n, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), data, n, variant);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// Decoded here rather than by libsodium, whose decoder lets some bytes above 0x7F through as
// alphabet characters: every byte is looked up in the alphabet itself. The value of each byte
// in the alphabet, -1 for every other byte (all above 0x7F among them).
constexpr std::array<int8_t, 256> kSextets = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}();

int Sextet(char c) { return kSextets[static_cast<uint8_t>(c)]; }

}  // namespace

bool DecodeBase64Into(std::string_view text, bool padded, uint8_t* out, size_t capacity,
                      size_t& length) {
    length = 0;
    if (padded) {
        if (text.size() % 4 != 0) return false;
        size_t pad = 0;
        while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
        text.remove_suffix(pad);
        // Padding stands for exactly the characters missing from the last group.
        if (pad != 0 && text.size() % 4 != 4 - pad) return false;
    }
    if (text.size() % 4 == 1) return false;
    if (text.size() / 4 * 3 + (text.size() % 4 ? text.size() % 4 - 1 : 0) > capacity) return false;
    // Whole groups of four characters make three bytes each, with no bits left over; only the
    // last, shorter group needs the bit-by-bit walk below and its check of the unused bits.
    const size_t whole = text.size() / 4 * 4;
    for (size_t i = 0; i < whole; i += 4) {
        const int a = Sextet(text[i]), b = Sextet(text[i + 1]), c = Sextet(text[i + 2]),
                  d = Sextet(text[i + 3]);
        if ((a | b | c | d) < 0) return false;
        const uint32_t group = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 |
                               static_cast<uint32_t>(c) << 6 | static_cast<uint32_t>(d);
        out[length] = static_cast<uint8_t>(group >> 16);
        out[length + 1] = static_cast<uint8_t>(group >> 8);
        out[length + 2] = static_cast<uint8_t>(group);
        length += 3;
    }
    text.remove_prefix(whole);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = Sextet(c);
        if (v < 0) return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[length++] = static_cast<uint8_t>(acc >> bits);
        }
        acc &= (1u << bits) - 1;
    }
    // The bits left over must be zero: otherwise another spelling of the same bytes.
    return acc == 0;
}

namespace {

std::optional<Bytes> Decode(std::string_view text, bool padded) {
    Bytes out(text.size() / 4 * 3 + 3);
    size_t length = 0;
    if (!DecodeBase64Into(text, padded, out.data(), out.size(), length)) return std::nullopt;
    out.resize(length);
    return out;
}

}  // namespace

std::string EncodeBase64Raw(const uint8_t* data, size_t n) {
    return Encode(data, n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
}

std::optional<Bytes> DecodeBase64Raw(std::string_view text) {
    return Decode(text, false);
}

size_t EncodeBase64PaddedInto(const uint8_t* data, size_t n, char* out) {
    // The armour carries only sealed bytes, so a table lookup (faster than libsodium's
    // constant-time encoder, which the armour spent most of its time in) reveals nothing.
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char* at = out;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t group = static_cast<uint32_t>(data[i]) << 16 |
                               static_cast<uint32_t>(data[i + 1]) << 8 | data[i + 2];
        at[0] = kAlphabet[group >> 18];
        at[1] = kAlphabet[(group >> 12) & 63];
        at[2] = kAlphabet[(group >> 6) & 63];
        at[3] = kAlphabet[group & 63];
        at += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const uint32_t group = static_cast<uint32_t>(data[i]) << 16 |
                               (two ? static_cast<uint32_t>(data[i + 1]) << 8 : 0);
        at[0] = kAlphabet[group >> 18];
        at[1] = kAlphabet[(group >> 12) & 63];
        at[2] = two ? kAlphabet[(group >> 6) & 63] : '=';
        at[3] = '=';
        at += 4;
    }
    return static_cast<size_t>(at - out);
}

void AppendBase64Padded(const uint8_t* data, size_t n, std::string& text) {
    const size_t at = text.size();
    text.resize(at + (n + 2) / 3 * 4);
    EncodeBase64PaddedInto(data, n, text.data() + at);
}

std::string EncodeBase64Padded(const uint8_t* data, size_t n) {
    return Encode(data, n, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<Bytes> DecodeBase64Padded(std::string_view text) {
    return Decode(text, true);
}

}  // namespace orvekan
