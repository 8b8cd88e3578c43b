#include "archiver/lh5_match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archiver/lh_constants.h"

namespace orvekan {
namespace {

constexpr int kHashBits = 14;  // more heads than the window has strings would only cost cache

uint32_t Hash(const uint8_t* p) {
    uint32_t v = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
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

Lh5MatchFinder::Lh5MatchFinder() : head_(size_t{1} << kHashBits), child_(2 * size_t{kWindow}) {}

void Lh5MatchFinder::Reset() {
    std::fill(head_.begin(), head_.end(), 0);
    std::fill(child_.begin(), child_.end(), 0);
}

template <bool kReport>
int Lh5MatchFinder::Walk(const uint8_t* p, uint32_t pos, int limit, Match* out) {
    const uint32_t h = Hash(p);
    uint32_t cand = head_[h];
    head_[h] = pos + 1;
    // The tree under this hash is rebuilt with the new string at its root: the strings smaller
    // than it hang on its left, the greater ones on its right.
    uint32_t* left = &child_[2 * (pos & (kWindow - 1))];
    uint32_t* right = left + 1;
    int lenLeft = 0, lenRight = 0;
    int best = kMinMatch - 1;
    int found = 0;
    for (int visits = kMaxVisits; cand != 0 && visits > 0; --visits) {
        const uint32_t delta = pos - (cand - 1);
        if (delta >= kWindow) break;
        uint32_t* node = &child_[2 * ((cand - 1) & (kWindow - 1))];
        const uint8_t* q = p - delta;
        int len = std::min(lenLeft, lenRight);
        if (q[len] == p[len]) {
            len = Extend(p, q, len + 1, limit);
            if (kReport && len > best) {
                best = len;
                out[found++] = {static_cast<uint16_t>(len), static_cast<uint16_t>(delta)};
            }
            if (len == limit) {
                // Equal as far as the tree looks: the new string takes the old one's place.
                *left = node[0];
                *right = node[1];
                return found;
            }
        }
        if (q[len] < p[len]) {
            *left = cand;
            left = &node[1];
            cand = *left;
            lenLeft = len;
        } else {
            *right = cand;
            right = &node[0];
            cand = *right;
            lenRight = len;
        }
    }
    *left = 0;
    *right = 0;
    return found;
}

int Lh5MatchFinder::Find(const uint8_t* p, uint32_t pos, size_t avail, Match* out) {
    if (avail < static_cast<size_t>(kMinMatch)) return 0;
    const int limit = static_cast<int>(std::min<size_t>(kTreeLength, avail));
    const int n = Walk<true>(p, pos, limit, out);
    if (n > 0 && out[n - 1].length == limit) {
        const int most = static_cast<int>(std::min<size_t>(kMaxMatch, avail));
        out[n - 1].length = static_cast<uint16_t>(Extend(p, p - out[n - 1].distance, limit, most));
    }
    return n;
}

void Lh5MatchFinder::Skip(const uint8_t* p, uint32_t pos, size_t avail) {
    if (avail < static_cast<size_t>(kMinMatch)) return;
    Walk<false>(p, pos, static_cast<int>(std::min<size_t>(kTreeLength, avail)), nullptr);
}

}  // namespace orvekan
