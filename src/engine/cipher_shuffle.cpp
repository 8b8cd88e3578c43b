/*
 * Builds the SSSE3 forms of the cipher. Encipher and Decipher run the single-buffer block loop of
 * cipher_blocks.h with ShufflePermutation in place of masked shifts. The chunk functions run
 * CipherLanes from cipher_lanes.h with Vec128. Both headers have internal linkage, so the copies
 * made here are compiled with this unit's instruction set. Vec128 holds two chunks and CipherLanes
 * interleaves four vectors, so chunks go eight at a time.
 */
#include "engine/cipher_shuffle.h"

#include <immintrin.h>

#include "engine/cipher_blocks.h"
#include "engine/cipher_lanes.h"

namespace orvekan {
namespace {

// The same permutations as one byte shuffle (SSSE3), chosen at run time where the processor
// has it. The template takes the whole table and the phase: a row of a table is a subobject,
// which not every compiler accepts as a template argument.
template <const uint8_t (&Table)[4][8], int Phase>
inline uint64_t Shuffle(uint64_t v) {
    // Binds the row for Phase at compile time, so the order below is built from constants.
    constexpr const uint8_t(&P)[8] = Table[Phase];
    // Entries 0..7 are the permutation row, so output byte i takes input byte P[i]; for example,
    // enciphering phase 0 puts input byte 3 into byte 0. The upper eight entries are -128, whose
    // set high bit makes the shuffle write zero, and those bytes are dropped anyway.
    const __m128i order = _mm_setr_epi8(static_cast<char>(P[0]), static_cast<char>(P[1]),
                                        static_cast<char>(P[2]), static_cast<char>(P[3]),
                                        static_cast<char>(P[4]), static_cast<char>(P[5]),
                                        static_cast<char>(P[6]), static_cast<char>(P[7]),
                                        -128, -128, -128, -128, -128, -128, -128, -128);
    // v goes into the low 64 bits, is shuffled and is read back. Since LoadBlock produced a
    // little-endian word, byte 0 of the register is byte 0 of the block.
    return static_cast<uint64_t>(
        _mm_cvtsi128_si64(_mm_shuffle_epi8(_mm_cvtsi64_si128(static_cast<long long>(v)), order)));
}

// Offers the same templated Encipher<Phase> and Decipher<Phase> as ShiftPermutation, so FullBlock
// and CipherWith accept either type.
struct ShufflePermutation {
    template <int Phase>
    static uint64_t Encipher(uint64_t v) {
        return Shuffle<kEncipherPermutation, Phase>(v);
    }
    template <int Phase>
    static uint64_t Decipher(uint64_t v) {
        return Shuffle<kDecipherPermutation, Phase>(v);
    }
};

// Two chunks per 128-bit vector.
struct Vec128 {
    using Type = __m128i;
    static constexpr size_t kLanes = 2;
    static constexpr size_t kBytes = 16;
    static Type Zero() { return _mm_setzero_si128(); }
    static Type Lanes64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
    static Type Lanes32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static Type FromWords(const uint64_t* w) {
        return _mm_set_epi64x(static_cast<long long>(w[1]), static_cast<long long>(w[0]));
    }
    static Type LoadAligned(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    // Lane 0 is the block of at[0] and lane 1 is that of at[1]; _mm_set_epi64x lists the high lane
    // first.
    static Type Gather(uint8_t* const* at, size_t offset) {
        return _mm_set_epi64x(static_cast<long long>(LoadBlock(at[1] + offset)),
                              static_cast<long long>(LoadBlock(at[0] + offset)));
    }
    static void Scatter(uint8_t* const* at, size_t offset, Type v) {
        StoreBlock(at[0] + offset, static_cast<uint64_t>(_mm_cvtsi128_si64(v)));
        // _mm_unpackhi_epi64 copies the upper lane into the lower one so that _mm_cvtsi128_si64
        // can read it.
        StoreBlock(at[1] + offset, static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))));
    }
    // Takes the low 32-bit word of each lane, where CipherLanes keeps each chunk's checksum.
    static void LowWords(Type v, int32_t* out) {
        out[0] = _mm_cvtsi128_si32(v);
        out[1] = _mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v));
    }
    static Type Xor(Type a, Type b) { return _mm_xor_si128(a, b); }
    static Type And(Type a, Type b) { return _mm_and_si128(a, b); }
    static Type Or(Type a, Type b) { return _mm_or_si128(a, b); }
    static Type AndNot(Type a, Type b) { return _mm_andnot_si128(a, b); }
    static Type Add16(Type a, Type b) { return _mm_add_epi16(a, b); }
    static Type Add32(Type a, Type b) { return _mm_add_epi32(a, b); }
    static Type Eq32(Type a, Type b) { return _mm_cmpeq_epi32(a, b); }
    static Type High32(Type a) { return _mm_srli_epi64(a, 32); }
    static Type Shuffle(Type a, Type order) { return _mm_shuffle_epi8(a, order); }
    static Type Rotate16(Type a, Type powers) {
        return _mm_or_si128(_mm_mullo_epi16(a, powers), _mm_mulhi_epu16(a, powers));
    }
};

}  // namespace

namespace cipher_shuffle {

// Packs the key words and step into a KeyState and returns the checksum from CipherWith. When n is
// 0 the block count is 0, so nothing is touched and 0 is returned.
int32_t Encipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step) {
    return EncipherWith<ShufflePermutation>(n, buffer, KeyState{k1, k2, k3, k4, step});
}

int32_t Decipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step) {
    return DecipherWith<ShufflePermutation>(n, buffer, KeyState{k1, k2, k3, k4, step});
}

// With Groups = 4 and two lanes, chunks go eight per round; the return is count rounded down to a
// multiple of eight.
size_t EncipherChunks(uint8_t* data, size_t count, size_t chunkLength, const BaseKey& key,
                      uint32_t firstChunk, int32_t* sums) {
    return CipherLanes<Vec128, 4, Direction::Encipher>(data, count, chunkLength, key, firstChunk, sums);
}

size_t DecipherChunks(uint8_t* data, size_t count, size_t chunkLength, const BaseKey& key,
                      uint32_t firstChunk, int32_t* sums) {
    return CipherLanes<Vec128, 4, Direction::Decipher>(data, count, chunkLength, key, firstChunk, sums);
}

}  // namespace cipher_shuffle
}  // namespace orvekan
