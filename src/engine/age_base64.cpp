#include "engine/age_base64.h"

#include <sodium.h>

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
// alphabet characters: every character is checked against the alphabet itself.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<Bytes> Decode(std::string_view text, bool padded) {
    if (padded) {
        if (text.size() % 4 != 0) return std::nullopt;
        size_t pad = 0;
        while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
        text.remove_suffix(pad);
        // Padding stands for exactly the characters missing from the last group.
        if (pad != 0 && text.size() % 4 != 4 - pad) return std::nullopt;
    }
    if (text.size() % 4 == 1) return std::nullopt;
    Bytes out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = Sextet(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
        acc &= (1u << bits) - 1;
    }
    // The bits left over must be zero: otherwise another spelling of the same bytes.
    if (acc != 0) return std::nullopt;
    return out;
}

}  // namespace

std::string EncodeBase64Raw(const uint8_t* data, size_t n) {
    return Encode(data, n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
}

std::optional<Bytes> DecodeBase64Raw(std::string_view text) {
    return Decode(text, false);
}

std::string EncodeBase64Padded(const uint8_t* data, size_t n) {
    return Encode(data, n, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<Bytes> DecodeBase64Padded(std::string_view text) {
    return Decode(text, true);
}

}  // namespace orvekan
