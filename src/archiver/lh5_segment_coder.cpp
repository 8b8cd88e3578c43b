#include "archiver/lh5_segment_coder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archiver/huffman.h"

namespace orvekan {
namespace {

constexpr int kNp = Lh5SegmentCoder::kNp;
constexpr int kPbit = 4;
// A match at least this long is taken as it is, and the positions it covers are entered without
// a search: weighing every cut of it costs more time than it saves bits. 18 was measured as the
// balance of size and speed over text, numbers and binaries.
constexpr int kNiceLength = 18;
// Parses per block; each one is priced with the codes of the one before.
constexpr int kCostPasses = 1;

int BitLength(uint32_t v) { return v == 0 ? 0 : 32 - std::countl_zero(v); }

// Bits a symbol would cost with the codes built from `freq`. A symbol the estimate did not use
// is priced a little above the rarest one that it did.
void CodeCosts(const uint32_t* freq, int n, uint32_t* cost) {
    uint8_t len[kNc];
    BuildCodeLengths(freq, n, len);
    int longest = 0;
    for (int i = 0; i < n; ++i) longest = std::max<int>(longest, len[i]);
    const uint32_t unused = static_cast<uint32_t>(std::min(kMaxCodeLength, longest + 2));
    for (int i = 0; i < n; ++i) {
        if (len[i] != 0)
            cost[i] = len[i];
        else
            cost[i] = freq[i] != 0 ? 0 : unused;  // a sole symbol takes no bits
    }
}

int TrimmedCount(const uint8_t* len, int n) {
    while (n > 0 && len[n - 1] == 0) --n;
    return n;
}

void CountTFreq(const uint8_t* cLen, uint32_t* tFreq) {
    std::fill(tFreq, tFreq + kNt, 0);
    int n = TrimmedCount(cLen, kNc);
    int i = 0;
    while (i < n) {
        int k = cLen[i++];
        if (k != 0) {
            ++tFreq[k + 2];
            continue;
        }
        int run = 1;
        while (i < n && cLen[i] == 0) ++i, ++run;
        if (run <= 2)
            tFreq[0] += static_cast<uint32_t>(run);
        else if (run <= 18)
            ++tFreq[1];
        else if (run == 19)
            ++tFreq[0], ++tFreq[1];
        else
            ++tFreq[2];
    }
}

int SoleSymbol(const uint32_t* freq, int n, int* used) {
    int sole = 0;
    *used = 0;
    for (int i = 0; i < n; ++i)
        if (freq[i]) ++*used, sole = i;
    return sole;
}

}  // namespace

Lh5SegmentCoder::Lh5SegmentCoder()
    : first_(kStretchBytes + 1),
      way_(kStretchBytes + 1),
      // Fewer than kBlockSymbols gathered, and a stretch parsed behind them.
      symCode_(kBlockSymbols + kStretchBytes),
      symPos_(kBlockSymbols + kStretchBytes) {}

void Lh5SegmentCoder::Code(const uint8_t* data, size_t history, size_t n, Lh5Bits* out) {
    data_ = data;
    end_ = history + n;
    out_ = out;
    out->bytes.clear();
    out->bytes.reserve(n / 2 + 64);
    bitAcc_ = 0;
    bitCount_ = 0;
    finder_.Reset();
    for (size_t i = 0; i < history; ++i) finder_.Skip(data + i, static_cast<uint32_t>(i), end_ - i);
    for (size_t start = history; start < end_; start += kStretchBytes) {
        ParseStretch(start, std::min(kStretchBytes, end_ - start), start == history);
        if (symCount_ >= kBlockSymbols) SendBlock();
    }
    SendBlock();
    out->tailBits = bitCount_;
    if (bitCount_ > 0) out->bytes.push_back(static_cast<uint8_t>(bitAcc_ << (8 - bitCount_)));
}

// Finds the matches of the block's `n` positions. A match of kNiceLength or more is kept alone,
// and the positions it covers are entered without a search.
void Lh5SegmentCoder::FindMatches(size_t start, size_t n) {
    matches_.clear();
    size_t covered = 0;
    Lh5MatchFinder::Match found[Lh5MatchFinder::kMaxMatches];
    for (size_t i = 0; i < n; ++i) {
        const size_t at = start + i;
        first_[i] = static_cast<uint32_t>(matches_.size());
        if (i < covered) {
            finder_.Skip(data_ + at, static_cast<uint32_t>(at), end_ - at);
            continue;
        }
        const int k = finder_.Find(data_ + at, static_cast<uint32_t>(at), end_ - at, found);
        if (k == 0) continue;
        if (found[k - 1].length >= kNiceLength) {
            matches_.push_back(found[k - 1]);
            covered = i + found[k - 1].length;
        } else {
            matches_.insert(matches_.end(), found, found + k);
        }
    }
    first_[n] = static_cast<uint32_t>(matches_.size());
}

// Longest match of position i that stays inside the block, 0 if none.
int Lh5SegmentCoder::Longest(size_t i, size_t n, uint32_t* dist) const {
    if (first_[i] == first_[i + 1]) return 0;
    const Lh5MatchFinder::Match& m = matches_[first_[i + 1] - 1];
    *dist = m.distance;
    return static_cast<int>(std::min<size_t>(m.length, n - i));
}

// A first estimate of the block's statistics: take the longest match, unless the next position
// has a longer one.
void Lh5SegmentCoder::EstimateFrequencies(size_t start, size_t n, uint32_t* cf, uint32_t* pf) const {
    size_t i = 0;
    while (i < n) {
        uint32_t d = 0, dNext = 0;
        const int len = Longest(i, n, &d);
        if (len >= kMinMatch && (i + 1 >= n || Longest(i + 1, n, &dNext) <= len)) {
            ++cf[len - kMinMatch + 256];
            ++pf[BitLength(d - 1)];
            i += static_cast<size_t>(len);
        } else {
            ++cf[data_[start + i]];
            ++i;
        }
    }
}

void Lh5SegmentCoder::SetCosts(const uint32_t* cf, const uint32_t* pf) {
    uint32_t c[kNc];
    CodeCosts(cf, kNc, c);
    std::copy(c, c + 256, literalCost_);
    for (int len = kMinMatch; len <= kMaxMatch; ++len)
        lengthCost_[len] = (uint64_t{c[len - kMinMatch + 256]} << 32) | (uint64_t(len) << 16);
    CodeCosts(pf, kNp, positionCost_);
    for (int k = 2; k < kNp; ++k) positionCost_[k] += static_cast<uint32_t>(k - 1);
}

// Shortest path over the block's positions: from each one a literal, or any length of each of
// its matches, priced with the current costs.
void Lh5SegmentCoder::CheapestParse(size_t start, size_t n) {
    const uint8_t* data = data_ + start;
    std::fill(way_.begin(), way_.begin() + static_cast<ptrdiff_t>(n) + 1, UINT64_MAX);
    way_[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t here = way_[i] >> 32;
        way_[i + 1] = std::min(way_[i + 1], ((here + literalCost_[data[i]]) << 32) | (uint64_t{1} << 16));
        int shorter = kMinMatch - 1;
        const size_t room = n - i;
        uint64_t* to = &way_[i];
        for (uint32_t j = first_[i]; j < first_[i + 1]; ++j) {
            const Lh5MatchFinder::Match m = matches_[j];
            const int len = static_cast<int>(std::min<size_t>(m.length, room));
            if (len <= shorter) break;
            const uint64_t from = ((here + positionCost_[BitLength(m.distance - 1u)]) << 32) | m.distance;
            if (m.length >= kNiceLength) {
                to[len] = std::min(to[len], from + lengthCost_[len]);
                break;
            }
            for (int l = shorter + 1; l <= len; ++l) to[l] = std::min(to[l], from + lengthCost_[l]);
            shorter = len;
        }
    }
}

// Walks the cheapest path back from the stretch's end and puts it after the symbols already
// gathered for the block (`parsed_` of them), counting it in the parse's own frequencies.
void Lh5SegmentCoder::TakeCheapestParse(size_t start, size_t n) {
    std::fill(std::begin(cFreq_), std::end(cFreq_), 0);
    std::fill(std::begin(pFreq_), std::end(pFreq_), 0);
    // The path has at most n steps; it is written backwards from the buffer's end.
    size_t k = symCode_.size();
    size_t i = n;
    while (i > 0) {
        const uint64_t w = way_[i];
        const uint32_t len = static_cast<uint32_t>(w >> 16) & 0xFFFF;
        --k;
        if (len == 1) {
            symCode_[k] = data_[start + i - 1];
            symPos_[k] = 0;
        } else {
            symCode_[k] = static_cast<uint16_t>(len - kMinMatch + 256);
            symPos_[k] = static_cast<uint16_t>((w & 0xFFFF) - 1);
        }
        i -= len;
    }
    parsed_ = symCode_.size() - k;
    std::memmove(symCode_.data() + symCount_, symCode_.data() + k, parsed_ * sizeof(uint16_t));
    std::memmove(symPos_.data() + symCount_, symPos_.data() + k, parsed_ * sizeof(uint16_t));
    for (size_t s = symCount_; s < symCount_ + parsed_; ++s) {
        ++cFreq_[symCode_[s]];
        if (symCode_[s] >= 256) ++pFreq_[BitLength(symPos_[s])];
    }
}

// Parses data_[start .. start + n) and adds it to the block being gathered. The first parse is
// priced with the codes of the stretch before, which usually resembles this one; the first
// stretch of a segment starts from a quick greedy parse of its own and takes one more round.
void Lh5SegmentCoder::ParseStretch(size_t start, size_t n, bool first) {
    FindMatches(start, n);
    if (first) {
        uint32_t cf[kNc] = {}, pf[kNp] = {};
        EstimateFrequencies(start, n, cf, pf);
        SetCosts(cf, pf);
    } else {
        SetCosts(cFreq_, pFreq_);
    }
    for (int pass = 0; pass < (first ? kCostPasses + 1 : kCostPasses); ++pass) {
        if (pass > 0) SetCosts(cFreq_, pFreq_);
        CheapestParse(start, n);
        TakeCheapestParse(start, n);
    }
    symCount_ += parsed_;
}

// Lengths of a pre-tree or position tree: 3 bits up to 6, longer ones in unary; after
// `special` entries a 2-bit count of following zero lengths (pre-tree only).
void Lh5SegmentCoder::WritePtLengths(const uint8_t* len, int n, int nbit, int special) {
    while (n > 0 && len[n - 1] == 0) --n;
    Put(nbit, static_cast<uint32_t>(n));
    int i = 0;
    while (i < n) {
        int k = len[i++];
        if (k <= 6)
            Put(3, static_cast<uint32_t>(k));
        else
            Put(k - 3, (1u << (k - 3)) - 2);
        if (i == special) {
            while (i < 6 && i < n && len[i] == 0) ++i;
            Put(2, static_cast<uint32_t>((i - 3) & 3));
        }
    }
}

void Lh5SegmentCoder::WriteCLengths(const uint8_t* cLen, const uint8_t* tLen, const uint16_t* tCode) {
    int n = TrimmedCount(cLen, kNc);
    Put(kCbit, static_cast<uint32_t>(n));
    int i = 0;
    while (i < n) {
        int k = cLen[i++];
        if (k != 0) {
            Put(tLen[k + 2], tCode[k + 2]);
            continue;
        }
        int run = 1;
        while (i < n && cLen[i] == 0) ++i, ++run;
        if (run <= 2) {
            for (int r = 0; r < run; ++r) Put(tLen[0], tCode[0]);
        } else if (run <= 18) {
            Put(tLen[1], tCode[1]);
            Put(4, static_cast<uint32_t>(run - 3));
        } else if (run == 19) {
            Put(tLen[0], tCode[0]);
            Put(tLen[1], tCode[1]);
            Put(4, 15);
        } else {
            Put(tLen[2], tCode[2]);
            Put(kCbit, static_cast<uint32_t>(run - 20));
        }
    }
}

void Lh5SegmentCoder::SendBlock() {
    if (symCount_ == 0) return;
    uint32_t blockCFreq[kNc] = {}, blockPFreq[kNp] = {};
    for (size_t k = 0; k < symCount_; ++k) {
        ++blockCFreq[symCode_[k]];
        if (symCode_[k] >= 256) ++blockPFreq[BitLength(symPos_[k])];
    }
    uint8_t cLen[kNc], tLen[kNt], pLen[kNp];
    uint16_t cCode[kNc] = {}, tCode[kNt] = {}, pCode[kNp] = {};
    int cUsed = 0;
    int cSole = SoleSymbol(blockCFreq, kNc, &cUsed);
    BuildCodeLengths(blockCFreq, kNc, cLen);

    Put(16, static_cast<uint32_t>(symCount_));
    if (cUsed >= 2) {
        uint32_t tFreq[kNt];
        CountTFreq(cLen, tFreq);
        int tUsed = 0;
        int tSole = SoleSymbol(tFreq, kNt, &tUsed);
        BuildCodeLengths(tFreq, kNt, tLen);
        if (tUsed >= 2) {
            BuildCanonicalCodes(tLen, kNt, tCode);
            WritePtLengths(tLen, kNt, kTbit, 3);
        } else {
            Put(kTbit, 0);
            Put(kTbit, static_cast<uint32_t>(tSole));
        }
        WriteCLengths(cLen, tLen, tCode);
        BuildCanonicalCodes(cLen, kNc, cCode);
    } else {
        Put(kTbit, 0);
        Put(kTbit, 0);
        Put(kCbit, 0);
        Put(kCbit, static_cast<uint32_t>(cSole));
    }

    int pUsed = 0;
    int pSole = SoleSymbol(blockPFreq, kNp, &pUsed);
    BuildCodeLengths(blockPFreq, kNp, pLen);
    if (pUsed >= 2) {
        BuildCanonicalCodes(pLen, kNp, pCode);
        WritePtLengths(pLen, kNp, kPbit, -1);
    } else {
        Put(kPbit, 0);
        Put(kPbit, static_cast<uint32_t>(pSole));
    }

    for (size_t k = 0; k < symCount_; ++k) {
        uint16_t c = symCode_[k];
        Put(cLen[c], cCode[c]);
        if (c < 256) continue;
        uint32_t p = symPos_[k];
        int pc = BitLength(p);
        Put(pLen[pc], pCode[pc]);
        if (pc > 1) Put(pc - 1, p & ((1u << (pc - 1)) - 1));
    }
    symCount_ = 0;
}


}  // namespace orvekan
