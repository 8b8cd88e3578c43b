#include "archiver/lh5_match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archiver/lh_constants.h"

namespace orvekan {
namespace {

// Twice the window's strings: more heads would only cost cache.
constexpr int kHashBits = 14;

// The three bytes go to the top of the word first, so that the product's top bits, which are
// kept, depend on all 24 of them alike.
uint32_t Hash(const uint8_t* p) {
    uint32_t v = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                 (static_cast<uint32_t>(p[2]) << 8);
    return (v * 0x9E3779B1u) >> (32 - kHashBits);
}

inline __attribute__((always_inline)) int Extend(const uint8_t* a, const uint8_t* b, int len, int maxLen) {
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

}  // namespace

Lh5MatchFinder::Lh5MatchFinder() : head_(size_t{1} << kHashBits), older_(kWindow) {}

void Lh5MatchFinder::Reset() {
    std::fill(head_.begin(), head_.end(), 0);
    std::fill(older_.begin(), older_.end(), 0);
}

// Puts the string first in its chain and returns the string that was first before (+ 1).
// A slot is overwritten only by the string one window later, so a slot of a string still in
// the window always holds that string's own link.
inline uint32_t Lh5MatchFinder::Enter(const uint8_t* p, uint32_t pos) {
    const uint32_t h = Hash(p);
    const uint32_t cand = head_[h];
    head_[h] = pos + 1;
    older_[pos & (kWindow - 1)] = cand;
    return cand;
}

int Lh5MatchFinder::Find(const uint8_t* p, uint32_t pos, size_t avail, Match* out) {
    if (avail < static_cast<size_t>(kMinMatch)) return 0;
    uint32_t cand = Enter(p, pos);
    const int limit = static_cast<int>(std::min<size_t>(kMaxMatch, avail));
    int best = kMinMatch - 1;
    int found = 0;
    for (int left = kChainDepth; cand != 0 && left > 0; --left) {
        const uint32_t delta = pos - (cand - 1);
        if (delta >= kWindow) break;
        const uint8_t* q = p - delta;
        // Only a string that also agrees one byte past the best so far can beat it.
        if (q[best] == p[best]) {
            const int len = Extend(p, q, 0, limit);
            if (len > best) {
                best = len;
                out[found++] = {static_cast<uint16_t>(len), static_cast<uint16_t>(delta)};
                if (len == limit) break;
            }
        }
        cand = older_[(cand - 1) & (kWindow - 1)];
    }
    return found;
}

void Lh5MatchFinder::Skip(const uint8_t* p, uint32_t pos, size_t avail) {
    if (avail < static_cast<size_t>(kMinMatch)) return;
    Enter(p, pos);
}

}  // namespace orvekan
