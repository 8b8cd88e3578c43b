#include "archiver/lh5_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "archiver/huffman.h"
#include "archiver/lh_constants.h"

namespace orvekan {
namespace {

constexpr size_t kWindow = size_t{1} << 13;  // -lh5-: 8 KiB
constexpr size_t kBufferSize = 4 * kWindow;
// Bytes that must be ahead of the coding position so that a full-length match can be seen.
constexpr size_t kLookahead = kMaxMatch + kMinMatch + 1;
constexpr int kHashBits = 15;
constexpr int kNp = 14;  // position codes of -lh5-
constexpr int kPbit = 4;

// Search effort, chosen to come within a fraction of a percent of other -lh5- packers' sizes
// while staying faster than gzip -6.
constexpr int kMaxChain = 80;
constexpr int kGoodLength = 16;   // a match this long quarters the search of the next position
constexpr int kLazyLength = 48;   // a match this long is taken without looking one byte further
constexpr int kNiceLength = 160;  // a match this long ends the search

// Symbols gathered before a block is coded; each block pays for its tables, and smaller blocks
// follow changes in the data more closely (8192 measured best over text, numbers and binaries).
constexpr size_t kBlockSymbols = 8192;

int BitLength(uint32_t v) { return v == 0 ? 0 : 32 - std::countl_zero(v); }

}  // namespace

struct Lh5Encoder::State {
    explicit State(ByteSink& s) : sink(s) {}

    ByteSink& sink;
    bool failed = false;

    // Bit output, MSB first.
    uint64_t bitAcc = 0;
    int bitCount = 0;
    std::vector<uint8_t> out = std::vector<uint8_t>(64 * 1024);
    size_t outLen = 0;

    // Sliding window; positions in the hash tables are absolute stream offsets + 1 (0 = none).
    std::vector<uint8_t> win = std::vector<uint8_t>(kBufferSize + 16);
    size_t pos = 0, end = 0;
    uint64_t base = 0;
    std::vector<uint32_t> head = std::vector<uint32_t>(size_t{1} << kHashBits);
    std::vector<uint32_t> prev = std::vector<uint32_t>(kWindow);

    // Lazy matching: the match found at pos-1, still to be decided on.
    int prevLen = kMinMatch - 1;
    uint32_t prevDist = 0;
    bool pendingLiteral = false;

    // The block being gathered.
    std::vector<uint16_t> symCode = std::vector<uint16_t>(kBlockSymbols);
    std::vector<uint16_t> symPos = std::vector<uint16_t>(kBlockSymbols);
    size_t symCount = 0;
    uint32_t cFreq[kNc] = {};
    uint32_t pFreq[kNp] = {};

    void FlushOut() {
        if (outLen == 0 || failed) {
            outLen = 0;
            return;
        }
        if (!sink.Write(out.data(), outLen)) failed = true;
        outLen = 0;
    }

    void Put(int n, uint32_t v) {
        if (n == 0) return;
        bitAcc = (bitAcc << n) | v;
        bitCount += n;
        while (bitCount >= 8) {
            bitCount -= 8;
            out[outLen++] = static_cast<uint8_t>(bitAcc >> bitCount);
            if (outLen == out.size()) FlushOut();
        }
    }

    void PadToByte() {
        if (bitCount > 0) Put(8 - bitCount, 0);
    }

    static uint32_t Hash(const uint8_t* p) {
        uint32_t v = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        return (v * 0x9E3779B1u) >> (32 - kHashBits);
    }

    // Enters the string at buffer index i into its chain; returns the chain's previous head.
    uint32_t Insert(size_t i) {
        if (end - i < kMinMatch) return 0;
        uint32_t h = Hash(&win[i]);
        uint32_t abs = static_cast<uint32_t>(base + i);
        uint32_t old = head[h];
        head[h] = abs + 1;
        prev[abs & (kWindow - 1)] = old;
        return old;
    }

    static int MatchLength(const uint8_t* a, const uint8_t* b, int maxLen) {
        int len = 0;
        while (len + 8 <= maxLen) {
            uint64_t x, y;
            std::memcpy(&x, a + len, 8);
            std::memcpy(&y, b + len, 8);
            if (x != y) return len + std::countr_zero(x ^ y) / 8;
            len += 8;
        }
        while (len < maxLen && a[len] == b[len]) ++len;
        return len;
    }

    // Longest match for index i that beats `atLeast`, following the chain from `cand`.
    // Returns 0 when none does.
    int Longest(size_t i, uint32_t cand, int atLeast, uint32_t* dist) {
        int maxLen = static_cast<int>(std::min<size_t>(kMaxMatch, end - i));
        int best = std::max(atLeast, kMinMatch - 1);
        if (best >= maxLen) return 0;
        int nice = std::min(kNiceLength, maxLen);
        int chain = atLeast >= kGoodLength ? kMaxChain / 4 : kMaxChain;
        const uint32_t abs = static_cast<uint32_t>(base + i);
        const uint8_t* s = &win[i];
        int found = 0;
        while (cand != 0) {
            uint32_t c = cand - 1;
            uint32_t d = abs - c;
            if (d >= kWindow) break;
            const uint8_t* m = &win[c - base];
            if (m[best] == s[best] && m[0] == s[0] && m[1] == s[1]) {
                int len = MatchLength(s, m, maxLen);
                if (len > best) {
                    best = len;
                    found = len;
                    *dist = d;
                    if (len >= nice) break;
                }
            }
            if (--chain == 0) break;
            cand = prev[c & (kWindow - 1)];
        }
        return found;
    }

    void EmitLiteral(uint8_t b) {
        symCode[symCount] = b;
        symPos[symCount] = 0;
        ++cFreq[b];
        if (++symCount == kBlockSymbols) SendBlock();
    }

    void EmitMatch(int len, uint32_t dist) {
        uint16_t code = static_cast<uint16_t>(len - kMinMatch + 256);
        uint16_t p = static_cast<uint16_t>(dist - 1);
        symCode[symCount] = code;
        symPos[symCount] = p;
        ++cFreq[code];
        ++pFreq[BitLength(p)];
        if (++symCount == kBlockSymbols) SendBlock();
    }

    // Lengths of a pre-tree or position tree: 3 bits up to 6, longer ones in unary; after
    // `special` entries a 2-bit count of following zero lengths (pre-tree only).
    void WritePtLengths(const uint8_t* len, int n, int nbit, int special) {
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

    static int TrimmedCount(const uint8_t* len, int n) {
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

    void WriteCLengths(const uint8_t* cLen, const uint8_t* tLen, const uint16_t* tCode) {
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

    static int SoleSymbol(const uint32_t* freq, int n, int* used) {
        int sole = 0;
        *used = 0;
        for (int i = 0; i < n; ++i)
            if (freq[i]) ++*used, sole = i;
        return sole;
    }

    void SendBlock() {
        if (symCount == 0) return;
        uint8_t cLen[kNc], tLen[kNt], pLen[kNp];
        uint16_t cCode[kNc] = {}, tCode[kNt] = {}, pCode[kNp] = {};
        int cUsed = 0;
        int cSole = SoleSymbol(cFreq, kNc, &cUsed);
        BuildCodeLengths(cFreq, kNc, cLen);

        Put(16, static_cast<uint32_t>(symCount));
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
        int pSole = SoleSymbol(pFreq, kNp, &pUsed);
        BuildCodeLengths(pFreq, kNp, pLen);
        if (pUsed >= 2) {
            BuildCanonicalCodes(pLen, kNp, pCode);
            WritePtLengths(pLen, kNp, kPbit, -1);
        } else {
            Put(kPbit, 0);
            Put(kPbit, static_cast<uint32_t>(pSole));
        }

        for (size_t k = 0; k < symCount; ++k) {
            uint16_t c = symCode[k];
            Put(cLen[c], cCode[c]);
            if (c < 256) continue;
            uint32_t p = symPos[k];
            int pc = BitLength(p);
            Put(pLen[pc], pCode[pc]);
            if (pc > 1) Put(pc - 1, p & ((1u << (pc - 1)) - 1));
        }
        symCount = 0;
        std::fill(std::begin(cFreq), std::end(cFreq), 0);
        std::fill(std::begin(pFreq), std::end(pFreq), 0);
    }

    // Codes the buffered input as far as the lookahead allows (all of it when `flush`).
    void Process(bool flush) {
        const size_t need = flush ? 0 : kLookahead;
        while (end - pos > need && !failed) {
            size_t i = pos;
            uint32_t cand = Insert(i);
            int curLen = kMinMatch - 1;
            uint32_t curDist = 0;
            if (cand != 0 && prevLen < kLazyLength) {
                uint32_t d = 0;
                int len = Longest(i, cand, prevLen, &d);
                if (len >= kMinMatch) {
                    curLen = len;
                    curDist = d;
                }
            }
            if (prevLen >= kMinMatch && curLen <= prevLen) {
                EmitMatch(prevLen, prevDist);
                size_t stop = i - 1 + static_cast<size_t>(prevLen);
                for (size_t k = i + 1; k < stop; ++k) Insert(k);
                pos = stop;
                pendingLiteral = false;
                prevLen = kMinMatch - 1;
                continue;
            }
            if (pendingLiteral) EmitLiteral(win[i - 1]);
            pendingLiteral = true;
            prevLen = curLen;
            prevDist = curDist;
            pos = i + 1;
        }
        if (flush && pendingLiteral) {
            EmitLiteral(win[pos - 1]);
            pendingLiteral = false;
        }
    }

    void Slide() {
        size_t shift = pos - kWindow;
        std::memmove(win.data(), win.data() + shift, end - shift);
        base += shift;
        pos -= shift;
        end -= shift;
    }
};

Lh5Encoder::Lh5Encoder(ByteSink& sink) : s_(std::make_unique<State>(sink)) {}
Lh5Encoder::~Lh5Encoder() = default;

bool Lh5Encoder::Write(const uint8_t* data, size_t n) {
    State& s = *s_;
    while (n > 0 && !s.failed) {
        if (s.end == kBufferSize) s.Slide();
        size_t take = std::min(n, kBufferSize - s.end);
        std::memcpy(&s.win[s.end], data, take);
        s.end += take;
        data += take;
        n -= take;
        s.Process(false);
    }
    return !s.failed;
}

bool Lh5Encoder::Finish() {
    State& s = *s_;
    s.Process(true);
    s.SendBlock();
    s.PadToByte();
    s.FlushOut();
    return !s.failed;
}

}  // namespace orvekan
