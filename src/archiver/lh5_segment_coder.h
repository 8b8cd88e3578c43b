// Codes one stretch of input as whole -lh5- blocks: finds the matches of every position, parses
// each block as the cheapest path under that block's own code lengths, and writes the blocks
// with their tables. A segment depends only on its bytes and the 8 KiB before it, so segments
// can be coded apart (on other threads) and their bits joined in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archiver/lh5_match_finder.h"
#include "archiver/lh_constants.h"

namespace orvekan {

// A run of bits, MSB first; the last byte holds `tailBits` bits in its top end (0 = all 8).
struct Lh5Bits {
    std::vector<uint8_t> bytes;
    int tailBits = 0;
};

class Lh5SegmentCoder {
public:
    // Input parsed at a time: the cheapest path is sought over this stretch, under the codes
    // the stretch before ended with.
    static constexpr size_t kStretchBytes = 32 * 1024;
    // Symbols a block gathers (whole stretches) before it is written. Each block pays for its
    // three tables, and its codes follow its own data only: 6144 measured best over text,
    // numbers and binaries. Highly repetitive input no longer makes blocks of a few hundred
    // symbols, mostly tables (bsdtar refused some long runs of such blocks). A block stays
    // well within the 65535 symbols its count can say.
    static constexpr size_t kBlockSymbols = 6144;
    static constexpr int kNp = 14;  // position codes of -lh5-

    Lh5SegmentCoder();

    // Codes data[history .. history + n); the `history` bytes before (at most the 8 KiB window)
    // may be referred to but are not coded. Replaces `out`.
    void Code(const uint8_t* data, size_t history, size_t n, Lh5Bits* out);

private:
    void ParseStretch(size_t start, size_t n, bool first);
    void FindMatches(size_t start, size_t n);
    int Longest(size_t i, size_t n, uint32_t* dist) const;
    void EstimateFrequencies(size_t start, size_t n, uint32_t* cf, uint32_t* pf) const;
    void SetCosts(const uint32_t* cf, const uint32_t* pf);
    void CheapestParse(size_t start, size_t n);
    void TakeCheapestParse(size_t start, size_t n);

    void Put(int n, uint32_t v) {
        if (n == 0) return;
        bitAcc_ = (bitAcc_ << n) | v;
        bitCount_ += n;
        while (bitCount_ >= 8) {
            bitCount_ -= 8;
            out_->bytes.push_back(static_cast<uint8_t>(bitAcc_ >> bitCount_));
        }
    }
    void WritePtLengths(const uint8_t* len, int n, int nbit, int special);
    void WriteCLengths(const uint8_t* cLen, const uint8_t* tLen, const uint16_t* tCode);
    void SendBlock();

    Lh5MatchFinder finder_;
    const uint8_t* data_ = nullptr;  // the segment with its history; positions index it
    size_t end_ = 0;

    Lh5Bits* out_ = nullptr;
    uint64_t bitAcc_ = 0;
    int bitCount_ = 0;

    // Per block: the matches of every position (those of position i are
    // matches_[first_[i] .. first_[i + 1]), i counted from the block's start), and the cheapest
    // way found to each position, packed as (bits << 32) | (length << 16) | distance so that
    // the smaller number is the better way.
    std::vector<Lh5MatchFinder::Match> matches_;
    std::vector<uint32_t> first_;
    std::vector<uint64_t> way_;
    uint32_t literalCost_[256] = {};
    uint64_t lengthCost_[kMaxMatch + 1] = {};  // (bits << 32) | (length << 16)
    uint32_t positionCost_[kNp] = {};

    // The block's symbols (`symCount_` of them, then `parsed_` of the stretch just parsed) and
    // the counts of the last parse, which price the next one.
    std::vector<uint16_t> symCode_;
    std::vector<uint16_t> symPos_;
    size_t symCount_ = 0;
    size_t parsed_ = 0;
    uint32_t cFreq_[kNc] = {};
    uint32_t pFreq_[kNp] = {};
};

}  // namespace orvekan
