// The cipher on many chunks of one stream at once, one chunk per 64-bit lane of a vector: a
// chunk's blocks depend on each other through its key and its checksum, but chunks do not, so
// block j of several chunks is worked in one vector. A lane holds one block as a little-endian
// 64-bit word and, beside it, that chunk's four key words in the same places as the mask they
// make. Built once per instruction set from the same template (see Vec in each user), with
// internal linkage like cipher_blocks.h. Include only from the cipher's own sources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/cipher_blocks.h"

namespace orvekan {
namespace {

// Byte shuffle orders of the four phases, one row per phase, repeated for every 8-byte lane of a
// vector of `Bytes` bytes.
template <const uint8_t (&Table)[4][8], size_t Bytes>
struct ShuffleOrders {
    alignas(64) uint8_t order[4][Bytes];
    constexpr ShuffleOrders() : order{} {
        for (int p = 0; p < 4; ++p)
            for (size_t b = 0; b < Bytes; ++b)
                order[p][b] = static_cast<uint8_t>(Table[p][b % 8] + (b / 8 % 2) * 8);
    }
};

// Works chunks [0, count) of `data`, each `chunkLength` bytes, numbered from `firstChunk`, in
// groups of Vec::kLanes * Groups chunks; returns how many it did (a multiple of the group). The
// caller guarantees that the 8 bytes behind the last chunk it passes are its own: a chunk's last
// block is read and written back whole, its bytes behind the chunk unchanged.
template <class Vec, int Groups, Direction D>
size_t CipherLanes(uint8_t* data, size_t count, size_t chunkLength, const BaseKey& base,
                   uint32_t firstChunk, int32_t* sums) {
    using V = typename Vec::Type;
    constexpr size_t kLanes = Vec::kLanes;
    constexpr size_t kStep = kLanes * Groups;
    static constexpr ShuffleOrders<D == Direction::Encipher ? kEncipherPermutation : kDecipherPermutation,
                                   Vec::kBytes>
        kOrders{};

    const size_t blocks = (chunkLength + 7) / 8;
    const size_t tail = chunkLength - 8 * (blocks - 1);  // bytes in the last block, 1..8
    const uint16_t step = static_cast<uint16_t>(8 * KeySpread(base));

    // Constants per 16-bit word of a lane: the word's fixed XOR constant, the power of two of
    // its rotation (a rotation is the low and high halves of one multiplication) and the
    // per-block change of its key (j * step times -1, 1, -2, 2).
    const V constants = Vec::Lanes64(BlockMask(0, 0, 0, 0));
    const V rotation = Vec::Lanes64(0x1000'0040'0008'0080ULL);  // 12, 6, 3, 7
    const uint64_t stepWords = static_cast<uint64_t>(static_cast<uint16_t>(-step)) |
                               (static_cast<uint64_t>(step) << 16) |
                               (static_cast<uint64_t>(static_cast<uint16_t>(-2 * step)) << 32) |
                               (static_cast<uint64_t>(static_cast<uint16_t>(2 * step)) << 48);
    const V stepChange = Vec::Lanes64(stepWords);
    const V keepTail = Vec::Lanes64(tail == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * tail)) - 1);
    const V modulus = Vec::Lanes32(static_cast<uint32_t>(kChecksumModulus));
    const V lowest = Vec::Lanes32(0x8000'0000u);

    // x rem 0x7FFFFFFF per 32-bit word: only the modulus and INT32_MIN change.
    auto rem = [&](V x) {
        return Vec::Or(Vec::AndNot(Vec::Eq32(x, modulus), x), Vec::Eq32(x, lowest));
    };
    // Adds both 32-bit words of each lane's block to the total in the lane's low word.
    auto addBlock = [&](V total, V v) {
        const V words = rem(v);
        total = rem(Vec::Add32(total, words));
        return rem(Vec::Add32(total, Vec::High32(words)));
    };

    // A chunk's key words are the base key's plus its number times (step, -step, 3 step,
    // -3 step), all modulo 2^16, as ChunkKey makes them: the keys of the next lanes and groups
    // follow by adding multiples of those steps.
    auto keyWords = [&](uint32_t chunk) {
        const auto is = static_cast<uint16_t>(chunk * step);
        return static_cast<uint64_t>(static_cast<uint16_t>(base.w1 + is)) |
               (static_cast<uint64_t>(static_cast<uint16_t>(base.w2 - is)) << 16) |
               (static_cast<uint64_t>(static_cast<uint16_t>(base.w3 + 3 * is)) << 32) |
               (static_cast<uint64_t>(static_cast<uint16_t>(base.w4 - 3 * is)) << 48);
    };
    // Word-wise difference of the keys `chunks` apart; a 64-bit subtraction would borrow across
    // words, so each word is taken apart.
    auto wordDifference = [&](uint32_t chunks) {
        const uint64_t a = keyWords(chunks), b = keyWords(0);
        uint64_t d = 0;
        for (int w = 0; w < 4; ++w) {
            d |= static_cast<uint64_t>(static_cast<uint16_t>((a >> (16 * w)) - (b >> (16 * w)))) << (16 * w);
        }
        return d;
    };
    const V groupStep = Vec::Lanes64(wordDifference(static_cast<uint32_t>(kLanes)));
    const V runStep = Vec::Lanes64(wordDifference(static_cast<uint32_t>(kStep)));
    V nextKey;
    {
        uint64_t words[kLanes];
        for (size_t l = 0; l < kLanes; ++l) words[l] = keyWords(firstChunk + static_cast<uint32_t>(l));
        nextKey = Vec::FromWords(words);
    }

    const size_t done = count / kStep * kStep;
    for (size_t first = 0; first < done; first += kStep) {
        uint8_t* at[Groups][kLanes];
        V key[Groups];
        V total[Groups];
        for (int g = 0; g < Groups; ++g) {
            for (size_t l = 0; l < kLanes; ++l) at[g][l] = data + (first + g * kLanes + l) * chunkLength;
            key[g] = g == 0 ? nextKey : Vec::Add16(key[g - 1], groupStep);
            total[g] = Vec::Zero();
        }
        nextKey = Vec::Add16(nextKey, runStep);
        V change = Vec::Zero();  // j * step per word
        for (size_t j = 0; j + 1 < blocks; ++j) {
            const V order = Vec::LoadAligned(kOrders.order[j % 4]);
            for (int g = 0; g < Groups; ++g) {
                const V mask = Vec::Xor(key[g], constants);
                V v = Vec::Gather(at[g], 8 * j);
                if constexpr (D == Direction::Encipher) {
                    v = Vec::Shuffle(Vec::Xor(v, mask), order);
                    total[g] = addBlock(total[g], v);
                } else {
                    total[g] = addBlock(total[g], v);
                    v = Vec::Xor(Vec::Shuffle(v, order), mask);
                }
                Vec::Scatter(at[g], 8 * j, v);
                key[g] = Vec::Add16(Vec::Rotate16(key[g], rotation), change);
            }
            change = Vec::Add16(change, stepChange);
        }
        // The last block is never permuted; only its bytes inside the chunk change or count.
        const size_t last = 8 * (blocks - 1);
        for (int g = 0; g < Groups; ++g) {
            const V mask = Vec::And(Vec::Xor(key[g], constants), keepTail);
            const V v = Vec::Gather(at[g], last);
            const V out = Vec::Xor(v, mask);
            total[g] = addBlock(total[g], Vec::And(D == Direction::Encipher ? out : v, keepTail));
            Vec::Scatter(at[g], last, out);
            if (sums) Vec::LowWords(total[g], sums + first + g * kLanes);
        }
    }
    return done;
}

}  // namespace
}  // namespace orvekan
