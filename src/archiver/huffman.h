// Huffman codes as the -lh4- .. -lh7- methods use them: code lengths limited to 16 bits,
// canonical codes (same length → consecutive codes in symbol order, shorter codes numerically
// smaller), and a table-driven decoder that rejects over-full length sets from hostile input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvekan {

constexpr int kMaxCodeLength = 16;

// Code lengths for the frequencies, none longer than kMaxCodeLength. Unused symbols get 0.
// With fewer than two used symbols every length is 0: the caller writes such a table in the
// single-symbol form.
void BuildCodeLengths(const uint32_t* freq, int n, uint8_t* lengths);

// Canonical codes for the lengths (codes of unused symbols are left 0).
void BuildCanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes);

// Decoding table for one tree. Symbols whose code fits in `kFastBits` are resolved with one
// look-up; longer ones by walking the canonical code space.
class HuffmanDecoder {
public:
    static constexpr int kFastBits = 11;

    // Builds from lengths; false when the lengths claim more codes than exist (Kraft sum > 1)
    // or a length exceeds 16.
    bool Build(const uint8_t* lengths, int n);
    // A tree of one symbol that takes no bits.
    void BuildSingle(int symbol);

    // Decodes from the top 16 bits of `peek` (MSB first). Returns the symbol and stores its
    // length in `*length`, or returns -1 for a code no symbol has.
    int Decode(uint32_t peek16, int* length) const {
        if (single_ >= 0) {
            *length = 0;
            return single_;
        }
        uint16_t e = fast_[peek16 >> (16 - kFastBits)];
        if (e != 0) {
            *length = e >> 11;
            return (e & 0x7FF) - 1;
        }
        return DecodeSlow(peek16, length);
    }

private:
    int DecodeSlow(uint32_t peek16, int* length) const;

    int single_ = -1;
    // Entry: (length << 11) | (symbol + 1); 0 means "not resolved here".
    std::vector<uint16_t> fast_ = std::vector<uint16_t>(1u << kFastBits);
    uint16_t count_[kMaxCodeLength + 1] = {};
    std::vector<uint16_t> sorted_;  // symbols ordered by (length, symbol)
};

}  // namespace orvekan
