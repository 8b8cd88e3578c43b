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

void AppendBase64Padded(const uint8_t* data, size_t n, std::string& text) {
    if (n == 0) return;
    const size_t at = text.size();
    const size_t room = sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL);
    text.resize(at + room);
    sodium_bin2base64(text.data() + at, room, data, n, sodium_base64_VARIANT_ORIGINAL);
    text.resize(at + room - 1);  // the terminating NUL
}

std::string EncodeBase64Padded(const uint8_t* data, size_t n) {
    return Encode(data, n, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<Bytes> DecodeBase64Padded(std::string_view text) {
    return Decode(text, true);
}

}  // namespace orvekan
