#include "engine/age_base64.h"

#include <sodium.h>

namespace orvekan {
namespace {

std::string Encode(const uint8_t* data, size_t n, int variant) {
    std::string out(sodium_base64_encoded_len(n, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), data, n, variant);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::optional<Bytes> Decode(std::string_view text, int variant) {
    Bytes out(text.size() / 4 * 3 + 3);
    size_t length = 0;
    // No characters to ignore and no end pointer: any character outside the encoding, and any
    // non-zero unused bit, makes the call fail.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, variant) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

}  // namespace

std::string EncodeBase64Raw(const uint8_t* data, size_t n) {
    return Encode(data, n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
}

std::optional<Bytes> DecodeBase64Raw(std::string_view text) {
    return Decode(text, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
}

std::string EncodeBase64Padded(const uint8_t* data, size_t n) {
    return Encode(data, n, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<Bytes> DecodeBase64Padded(std::string_view text) {
    return Decode(text, sodium_base64_VARIANT_ORIGINAL);
}

}  // namespace orvekan
