/*
 * Derives length-limited Huffman code lengths from symbol frequencies, turns lengths into
 * canonical codes, and decodes canonical codes. BuildCodeLengths produces the lengths and
 * BuildCanonicalCodes the codes, and a symbol whose length is 0 gets no code.
 * HuffmanDecoder::Build takes the same length array and fills count_, sorted_ (symbols ordered by
 * length, then by value) and the fast_ table; DecodeSlow walks count_ and sorted_ to resolve a
 * peeked code.
 */
#include "archiver/huffman.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace orvekan {

void BuildCodeLengths(const uint32_t* freq, int n, uint8_t* lengths) {
    std::memset(lengths, 0, static_cast<size_t>(n));
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (freq[i] != 0) used.push_back(i);
    // With zero or one symbol in use no tree is built and every length stays 0.
    if (used.size() < 2) return;

    // Two-queue Huffman construction over the symbols sorted by frequency.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] < freq[b]; });
    const size_t m = used.size();
    std::vector<uint64_t> weight(2 * m);
    std::vector<int32_t> parent(2 * m, -1);
    for (size_t i = 0; i < m; ++i) weight[i] = freq[used[i]];
    // Leaves 0..m-1 form an ascending queue, and inner nodes are created in non-decreasing weight,
    // so the smaller of the two queue fronts is always the lightest node; on a tie the leaf is
    // taken.
    size_t leaf = 0, inner = m, next = m;
    auto takeSmallest = [&]() -> size_t {
        if (leaf < m && (inner >= next || weight[leaf] <= weight[inner])) return leaf++;
        return inner++;
    };
    while (next < 2 * m - 1) {
        size_t a = takeSmallest();
        size_t b = takeSmallest();
        weight[next] = weight[a] + weight[b];
        parent[a] = parent[b] = static_cast<int32_t>(next);
        ++next;
    }
    // Depth of every node, from the root (the last one made) down.
    std::vector<int> depth(2 * m, 0);
    // The root is node 2m-2 with depth 0, and every parent has a higher index than its children,
    // so walking the indices downward sets each parent's depth before its children's.
    for (size_t i = 2 * m - 2; i-- > 0;) depth[i] = depth[static_cast<size_t>(parent[i])] + 1;

    int count[64] = {};
    bool overflow = false;
    for (size_t i = 0; i < m; ++i) {
        int d = depth[i];
        if (d > kMaxCodeLength) {
            overflow = true;
            d = kMaxCodeLength;
        }
        ++count[d];
    }
    if (!overflow) {
        for (size_t i = 0; i < m; ++i) lengths[used[i]] = static_cast<uint8_t>(depth[i]);
        return;
    }
    // Clipping made the code over-full; each step either drops a 16-bit leaf (Kraft sum − 1 unit)
    // or splits a shorter leaf into two longer ones (sum unchanged) until the sum is exactly 1.
    uint64_t kraft = 0;
    // The Kraft sum is counted in units of 2^-kMaxCodeLength: one code of length l adds
    // 2^(kMaxCodeLength-l), and a complete code sums to exactly 1<<kMaxCodeLength.
    for (int l = 1; l <= kMaxCodeLength; ++l) kraft += static_cast<uint64_t>(count[l]) << (kMaxCodeLength - l);
    while (kraft > (1u << kMaxCodeLength)) {
        --count[kMaxCodeLength];
        for (int l = kMaxCodeLength - 1; l > 0; --l) {
            if (count[l] != 0) {
                --count[l];
                count[l + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // The rarest symbols take the longest codes.
    size_t k = 0;
    // used is ordered rarest first, so lengths are handed out from the longest down and used[0]
    // receives the longest code.
    for (int l = kMaxCodeLength; l >= 1; --l)
        for (int c = 0; c < count[l]; ++c) lengths[used[k++]] = static_cast<uint8_t>(l);
}

void BuildCanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    uint32_t count[kMaxCodeLength + 2] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    uint32_t start[kMaxCodeLength + 2] = {};
    // Length-0 symbols are removed from the count so they take no code space.
    count[0] = 0;
    // start[l] is the first code of length l. For lengths {1,2,2}: start[2]=(0+1)<<1=2, so the
    // codes are 0, then 10 and 11 in binary.
    for (int l = 1; l <= kMaxCodeLength; ++l) start[l + 1] = (start[l] + count[l]) << 1;
    for (int i = 0; i < n; ++i) {
        codes[i] = lengths[i] ? static_cast<uint16_t>(start[lengths[i]]++) : 0;
    }
}

void HuffmanDecoder::BuildSingle(int symbol) { single_ = symbol; }

bool HuffmanDecoder::Build(const uint8_t* lengths, int n) {
    single_ = -1;
    std::memset(count_, 0, sizeof count_);
    for (int i = 0; i < n; ++i) {
        if (lengths[i] > kMaxCodeLength) return false;
        ++count_[lengths[i]];
    }
    count_[0] = 0;
    int64_t left = 1;
    for (int l = 1; l <= kMaxCodeLength; ++l) {
        // left is the number of unused codes at length l; a negative value means the lengths are
        // over-subscribed and are rejected, while an incomplete set is accepted.
        left = (left << 1) - count_[l];
        if (left < 0) return false;
    }
    uint16_t offset[kMaxCodeLength + 2] = {};
    for (int l = 1; l <= kMaxCodeLength; ++l) offset[l + 1] = static_cast<uint16_t>(offset[l] + count_[l]);
    sorted_.assign(static_cast<size_t>(offset[kMaxCodeLength + 1]), 0);
    for (int i = 0; i < n; ++i)
        if (lengths[i]) sorted_[offset[lengths[i]]++] = static_cast<uint16_t>(i);

    std::fill(fast_.begin(), fast_.end(), 0);
    uint32_t code = 0;
    size_t index = 0;
    for (int l = 1; l <= kFastBits; ++l) {
        for (uint32_t c = 0; c < count_[l]; ++c, ++code, ++index) {
            // A code of length l fills 2^(kFastBits-l) consecutive slots, one for every
            // kFastBits-bit peek that begins with it.
            uint32_t first = code << (kFastBits - l);
            uint32_t span = 1u << (kFastBits - l);
            // The entry holds the length above bit 11 and symbol+1 below it, so a 0 entry means
            // the fast table holds no code for that peek.
            uint16_t entry = static_cast<uint16_t>((l << 11) | (sorted_[index] + 1));
            std::fill(fast_.begin() + first, fast_.begin() + first + span, entry);
        }
        code <<= 1;
    }
    return true;
}

int HuffmanDecoder::DecodeSlow(uint32_t peek16, int* length) const {
    // Canonical walk: at each length, codes first..first+count-1 belong to that length.
    int32_t code = 0, first = 0, index = 0;
    for (int l = 1; l <= kMaxCodeLength; ++l) {
        // peek16 holds the next 16 bits, most significant first; each step appends the next bit to
        // the code.
        code |= static_cast<int32_t>((peek16 >> (16 - l)) & 1);
        int32_t count = count_[l];
        if (code - first < count) {
            *length = l;
            return sorted_[static_cast<size_t>(index + code - first)];
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    // -1 means no code of any length matches, which can happen with an incomplete set of lengths.
    return -1;
}

}  // namespace orvekan
