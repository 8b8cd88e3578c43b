/*
 * Converts bytes to and from Bech32 text under a human-readable part. EncodeBech32 regroups the
 * bytes into 5-bit values with ConvertBits, appends six checksum values from PolyMod over the
 * expanded hrp and the data, and maps every value through kCharset. DecodeBech32 reverses this: it
 * folds the case, maps characters back to values, requires PolyMod to give 1, then drops the six
 * checksum values and regroups the rest into bytes. ExpandHrp lets the checksum cover the hrp in
 * both directions.
 */
#include "engine/bech32.h"

#include <cctype>

namespace orvekan {
namespace {

constexpr std::string_view kCharset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";

// Each value enters a 30-bit register; the five bits pushed out above bit 25 each select one
// generator word to XOR in.
uint32_t PolyMod(const std::vector<uint8_t>& values) {
    static constexpr uint32_t kGenerator[5] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd,
                                               0x2a1462b3};
    uint32_t chk = 1;
    for (uint8_t v : values) {
        const uint32_t top = chk >> 25;
        chk = ((chk & 0x1ffffff) << 5) ^ v;
        for (int i = 0; i < 5; ++i) {
            if ((top >> i) & 1) chk ^= kGenerator[i];
        }
    }
    return chk;
}

// The high three bits of every hrp character, a zero, then the low five bits: "ab" gives {3, 3, 0,
// 1, 2}.
std::vector<uint8_t> ExpandHrp(std::string_view hrp) {
    std::vector<uint8_t> out;
    out.reserve(hrp.size() * 2 + 1);
    for (char c : hrp) out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) >> 5));
    out.push_back(0);
    for (char c : hrp) out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) & 31));
    return out;
}

bool ValidHrp(std::string_view hrp) {
    if (hrp.empty()) return false;
    for (char c : hrp) {
        if (c < 33 || c > 126) return false;
    }
    return true;
}

// Regroups bits; `pad` adds zero bits to finish the last group (encoding), otherwise leftover
// bits must be fewer than `from` and all zero (decoding).
std::optional<std::vector<uint8_t>> ConvertBits(const std::vector<uint8_t>& in, int from, int to,
                                                bool pad) {
    uint32_t acc = 0;
    int bits = 0;
    const uint32_t maxValue = (1u << to) - 1;
    std::vector<uint8_t> out;
    out.reserve(in.size() * static_cast<size_t>(from) / static_cast<size_t>(to) + 1);
    for (uint8_t v : in) {
        // A value wider than `from` bits rejects the whole input.
        if ((v >> from) != 0) return std::nullopt;
        acc = (acc << from) | v;
        bits += from;
        while (bits >= to) {
            bits -= to;
            out.push_back(static_cast<uint8_t>((acc >> bits) & maxValue));
        }
    }
    if (pad) {
        if (bits > 0) out.push_back(static_cast<uint8_t>((acc << (to - bits)) & maxValue));
    } else if (bits >= from || ((acc << (to - bits)) & maxValue) != 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::string EncodeBech32(std::string_view hrp, const std::vector<uint8_t>& bytes) {
    std::string lowerHrp;
    for (char c : hrp) lowerHrp.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (!ValidHrp(lowerHrp)) return {};
    // A uint8_t never exceeds 8 bits, so the conversion cannot fail here.
    std::vector<uint8_t> data = *ConvertBits(bytes, 8, 5, true);
    std::vector<uint8_t> values = ExpandHrp(lowerHrp);
    values.insert(values.end(), data.begin(), data.end());
    values.insert(values.end(), 6, 0);
    // XOR with 1 makes PolyMod over the whole encoded string equal 1, which the decoder tests.
    const uint32_t mod = PolyMod(values) ^ 1;
    std::string out = lowerHrp + "1";
    for (uint8_t v : data) out.push_back(kCharset[v]);
    // The six 5-bit groups of the 30-bit value, highest first.
    for (int i = 0; i < 6; ++i) out.push_back(kCharset[(mod >> (5 * (5 - i))) & 31]);
    return out;
}

std::optional<Bech32Data> DecodeBech32(std::string_view text) {
    bool lower = false;
    bool upper = false;
    std::string folded;
    folded.reserve(text.size());
    for (char c : text) {
        if (c < 33 || c > 126) return std::nullopt;
        if (c >= 'a' && c <= 'z') lower = true;
        if (c >= 'A' && c <= 'Z') {
            upper = true;
            c = static_cast<char>(c - 'A' + 'a');
        }
        folded.push_back(c);
    }
    if (lower && upper) return std::nullopt;
    // kCharset holds no '1', so only the last '1' can be the separator; the hrp itself may contain
    // '1'.
    const size_t separator = folded.rfind('1');
    // At least one character of hrp and six of checksum.
    if (separator == std::string::npos || separator == 0 || separator + 7 > folded.size()) {
        return std::nullopt;
    }
    const std::string hrp = folded.substr(0, separator);
    std::vector<uint8_t> data;
    for (size_t i = separator + 1; i < folded.size(); ++i) {
        const size_t v = kCharset.find(folded[i]);
        if (v == std::string_view::npos) return std::nullopt;
        data.push_back(static_cast<uint8_t>(v));
    }
    std::vector<uint8_t> values = ExpandHrp(hrp);
    values.insert(values.end(), data.begin(), data.end());
    if (PolyMod(values) != 1) return std::nullopt;
    // The checksum values are dropped before the regrouping.
    data.resize(data.size() - 6);
    auto bytes = ConvertBits(data, 5, 8, false);
    if (!bytes) return std::nullopt;
    return Bech32Data{hrp, std::move(*bytes)};
}

}  // namespace orvekan
