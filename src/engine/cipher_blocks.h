// The block work of the cipher, shared by its portable and its processor-specific builds.
// Everything here has internal linkage: each translation unit that includes this header gets its
// own copy, compiled with its own instruction set, so no copy built for one processor can stand
// in for another at link time. Include only from the cipher's own sources.
#pragma once

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "common/byte_order.h"
#include "engine/cipher.h"

namespace orvekan {
namespace {

constexpr uint16_t kWordConstants[4] = {0xA55A, 0x9669, 0xA66A, 0x5995};

// After a permutation, byte i of a block holds the byte that stood at position P[i].
constexpr uint8_t kEncipherPermutation[4][8] = {
    {3, 5, 6, 0, 2, 7, 1, 4},
    {5, 4, 2, 7, 0, 3, 6, 1},
    {6, 3, 7, 4, 1, 2, 0, 5},
    {7, 0, 3, 6, 2, 1, 5, 4},
};
constexpr uint8_t kDecipherPermutation[4][8] = {
    {3, 6, 4, 0, 7, 1, 2, 5},
    {4, 7, 2, 5, 1, 0, 6, 3},
    {6, 4, 5, 1, 3, 7, 0, 2},
    {1, 5, 4, 2, 7, 6, 3, 0},
};

inline uint16_t Rotl16(uint16_t x, unsigned r) {
    return static_cast<uint16_t>((x << r) | (x >> (16 - r)));
}

// The XOR mask of one block as a little-endian 64-bit word: the four key words, each combined
// with its fixed constant.
inline uint64_t BlockMask(uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4) {
    return static_cast<uint64_t>(k1 ^ kWordConstants[0]) |
           (static_cast<uint64_t>(k2 ^ kWordConstants[1]) << 16) |
           (static_cast<uint64_t>(k3 ^ kWordConstants[2]) << 32) |
           (static_cast<uint64_t>(k4 ^ kWordConstants[3]) << 48);
}

// Blocks are handled as little-endian 64-bit words.
inline uint64_t LoadBlock(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline void StoreBlock(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

// A byte permutation applied to a 64-bit block as a few masked shifts: the bytes that move by
// the same distance move together.
struct ShiftMask {
    int shift;  // bits to the left (negative: to the right)
    uint64_t mask;
};
struct PermutationPlan {
    ShiftMask steps[8];
    int count;
};

constexpr PermutationPlan PlanFor(const uint8_t (&perm)[8]) {
    PermutationPlan plan{};
    for (int i = 0; i < 8; ++i) {
        const int shift = 8 * (i - perm[i]);
        int k = 0;
        while (k < plan.count && plan.steps[k].shift != shift) ++k;
        if (k == plan.count) plan.steps[plan.count++] = ShiftMask{shift, 0};
        plan.steps[k].mask |= uint64_t{0xFF} << (8 * i);
    }
    return plan;
}

constexpr PermutationPlan kEncipherPlans[4] = {
    PlanFor(kEncipherPermutation[0]), PlanFor(kEncipherPermutation[1]),
    PlanFor(kEncipherPermutation[2]), PlanFor(kEncipherPermutation[3])};
constexpr PermutationPlan kDecipherPlans[4] = {
    PlanFor(kDecipherPermutation[0]), PlanFor(kDecipherPermutation[1]),
    PlanFor(kDecipherPermutation[2]), PlanFor(kDecipherPermutation[3])};

inline uint64_t Permute(uint64_t v, const PermutationPlan& plan) {
    uint64_t out = 0;
#pragma GCC unroll 8
    for (int k = 0; k < plan.count; ++k) {
        const ShiftMask& s = plan.steps[k];
        out |= (s.shift >= 0 ? v << s.shift : v >> -s.shift) & s.mask;
    }
    return out;
}

// x rem M for a 32-bit x: only M itself and INT32_MIN are out of range.
inline int32_t RemModulus(int32_t x) {
    if (x == kChecksumModulus) return 0;
    if (x == INT32_MIN) return -1;
    return x;
}

inline int32_t AddWord(int32_t total, int32_t word) {
    return RemModulus(static_cast<int32_t>(static_cast<uint32_t>(total) +
                                           static_cast<uint32_t>(RemModulus(word))));
}

// Adds the 32-bit words of one block that lie inside the first n bytes; the word that n cuts is
// zeroed behind n in the buffer first, so the sum covers exactly the stored bytes.
inline int32_t ChecksumBlock(int32_t total, uint8_t* block, uint32_t blockStart, uint32_t n) {
    for (uint32_t w = 0; w < 2; ++w) {
        const uint32_t at = blockStart + 4 * w;
        if (at >= n) break;
        uint8_t* word = block + 4 * w;
        for (uint32_t b = n - at; b < 4; ++b) word[b] = 0;
        total = AddWord(total, LoadLeS32(word));
    }
    return total;
}

struct KeyState {
    uint16_t k1, k2, k3, k4, step;

    void Evolve(uint32_t j) {
        uint16_t js = static_cast<uint16_t>(j * step);
        k1 = static_cast<uint16_t>(Rotl16(k1, 7) - js);
        k2 = static_cast<uint16_t>(Rotl16(k2, 3) + js);
        k3 = static_cast<uint16_t>(Rotl16(k3, 6) - 2 * js);
        k4 = static_cast<uint16_t>(Rotl16(k4, 12) + 2 * js);
    }
};

inline uint32_t BlockCount(uint16_t n) { return n / 8u + (n % 8u ? 1u : 0u); }



inline int32_t ChecksumFullBlock(int32_t total, uint64_t v) {
    total = AddWord(total, static_cast<int32_t>(static_cast<uint32_t>(v)));
    return AddWord(total, static_cast<int32_t>(static_cast<uint32_t>(v >> 32)));
}

// Byte permutations of full blocks, portable: masked shifts.
struct ShiftPermutation {
    template <int Phase>
    static uint64_t Encipher(uint64_t v) { return Permute(v, kEncipherPlans[Phase]); }
    template <int Phase>
    static uint64_t Decipher(uint64_t v) { return Permute(v, kDecipherPlans[Phase]); }
};


enum class Direction { Encipher, Decipher };

// One full block: enciphering XORs then permutes and checksums the result; deciphering
// checksums the ciphertext, then permutes back and XORs.
template <class Permutation, Direction D, int Phase>
__attribute__((always_inline)) inline void FullBlock(uint8_t* block, KeyState& key, uint32_t j,
                                                     int32_t& total) {
    const uint64_t mask = BlockMask(key.k1, key.k2, key.k3, key.k4);
    if constexpr (D == Direction::Encipher) {
        const uint64_t v = Permutation::template Encipher<Phase>(LoadBlock(block) ^ mask);
        StoreBlock(block, v);
        total = ChecksumFullBlock(total, v);
    } else {
        const uint64_t v = LoadBlock(block);
        total = ChecksumFullBlock(total, v);
        StoreBlock(block, Permutation::template Decipher<Phase>(v) ^ mask);
    }
    key.Evolve(j);
}

template <class Permutation, Direction D>
__attribute__((always_inline)) inline int32_t CipherWith(uint16_t n, uint8_t* buffer, KeyState key) {
    const uint32_t nb = BlockCount(n);
    if (nb == 0) return 0;
    int32_t total = 0;
    // Every block but the last is full and permuted.
    uint32_t j = 0;
    for (; j + 4 < nb; j += 4) {
        uint8_t* b = buffer + 8 * j;
        FullBlock<Permutation, D, 0>(b, key, j, total);
        FullBlock<Permutation, D, 1>(b + 8, key, j + 1, total);
        FullBlock<Permutation, D, 2>(b + 16, key, j + 2, total);
        FullBlock<Permutation, D, 3>(b + 24, key, j + 3, total);
    }
    for (; j + 1 < nb; ++j) {
        uint8_t* b = buffer + 8 * j;
        switch (j % 4) {
            case 0: FullBlock<Permutation, D, 0>(b, key, j, total); break;
            case 1: FullBlock<Permutation, D, 1>(b, key, j, total); break;
            case 2: FullBlock<Permutation, D, 2>(b, key, j, total); break;
            default: FullBlock<Permutation, D, 3>(b, key, j, total); break;
        }
    }
    // The last block is never permuted, so a stream may end in a partial block. The checksum
    // covers the enciphered form: taken after enciphering, before deciphering.
    uint8_t* last = buffer + 8 * j;
    if constexpr (D == Direction::Decipher) total = ChecksumBlock(total, last, 8 * j, n);
    StoreBlock(last, LoadBlock(last) ^ BlockMask(key.k1, key.k2, key.k3, key.k4));
    if constexpr (D == Direction::Encipher) total = ChecksumBlock(total, last, 8 * j, n);
    return total;
}

template <class Permutation>
inline int32_t EncipherWith(uint16_t n, uint8_t* buffer, KeyState key) {
    return CipherWith<Permutation, Direction::Encipher>(n, buffer, key);
}

template <class Permutation>
inline int32_t DecipherWith(uint16_t n, uint8_t* buffer, KeyState key) {
    return CipherWith<Permutation, Direction::Decipher>(n, buffer, key);
}

}  // namespace
}  // namespace orvekan
