/*
 * Runs the chunk-parallel cipher of cipher_lanes.h on 256-bit AVX2 vectors. Vec256 supplies every
 * vector operation that CipherLanes is written against, and the two exported functions instantiate
 * it for enciphering and deciphering. Each vector carries four chunks, one per 64-bit lane, and
 * CipherLanes interleaves two vectors, so chunks are worked eight at a time. Chunks beyond the
 * last multiple of eight are left untouched, and the return value tells the caller how many were
 * done.
 */
#include "engine/cipher_avx2.h"

#include <immintrin.h>

#include "engine/cipher_lanes.h"

namespace orvekan {
namespace {

// Four chunks per 256-bit vector; a byte shuffle stays inside each 128-bit half, which holds
// two whole blocks.
struct Vec256 {
    using Type = __m256i;
    static constexpr size_t kLanes = 4;
    static constexpr size_t kBytes = 32;
    static Type Zero() { return _mm256_setzero_si256(); }
    static Type Lanes64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    static Type Lanes32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    // _mm256_set_epi64x takes the highest lane first, so w[0] lands in lane 0, the lane that
    // Gather and Scatter tie to at[0].
    static Type FromWords(const uint64_t* w) {
        return _mm256_set_epi64x(static_cast<long long>(w[3]), static_cast<long long>(w[2]),
                                 static_cast<long long>(w[1]), static_cast<long long>(w[0]));
    }
    static Type LoadAligned(const uint8_t* p) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    }
    // Lane l receives the block at at[l] + offset, read as a little-endian word through LoadBlock.
    // The two 128-bit halves are built separately and then joined, with at[2] and at[3] going into
    // the upper half.
    static Type Gather(uint8_t* const* at, size_t offset) {
        const __m128i low = _mm_set_epi64x(static_cast<long long>(LoadBlock(at[1] + offset)),
                                           static_cast<long long>(LoadBlock(at[0] + offset)));
        const __m128i high = _mm_set_epi64x(static_cast<long long>(LoadBlock(at[3] + offset)),
                                            static_cast<long long>(LoadBlock(at[2] + offset)));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
    // Reverses Gather: the low half of v goes back to at[0] and at[1], and the high half to at[2]
    // and at[3], each through StoreBlock.
    static void Scatter(uint8_t* const* at, size_t offset, Type v) {
        const __m128i low = _mm256_castsi256_si128(v);
        const __m128i high = _mm256_extracti128_si256(v, 1);
        StoreBlock(at[0] + offset, static_cast<uint64_t>(_mm_cvtsi128_si64(low)));
        StoreBlock(at[1] + offset, static_cast<uint64_t>(_mm_extract_epi64(low, 1)));
        StoreBlock(at[2] + offset, static_cast<uint64_t>(_mm_cvtsi128_si64(high)));
        StoreBlock(at[3] + offset, static_cast<uint64_t>(_mm_extract_epi64(high, 1)));
    }
    // Keeps 32-bit words 0, 2, 4 and 6, which are the low word of each 64-bit lane, where
    // CipherLanes holds a chunk's running checksum. The array is aligned so that the aligned store
    // may be used.
    static void LowWords(Type v, int32_t* out) {
        alignas(32) int32_t words[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(words), v);
        for (int l = 0; l < 4; ++l) out[l] = words[2 * l];
    }
    static Type Xor(Type a, Type b) { return _mm256_xor_si256(a, b); }
    static Type And(Type a, Type b) { return _mm256_and_si256(a, b); }
    static Type Or(Type a, Type b) { return _mm256_or_si256(a, b); }
    static Type AndNot(Type a, Type b) { return _mm256_andnot_si256(a, b); }
    static Type Add16(Type a, Type b) { return _mm256_add_epi16(a, b); }
    static Type Add32(Type a, Type b) { return _mm256_add_epi32(a, b); }
    static Type Eq32(Type a, Type b) { return _mm256_cmpeq_epi32(a, b); }
    static Type High32(Type a) { return _mm256_srli_epi64(a, 32); }
    // _mm256_shuffle_epi8 picks bytes only within each 128-bit half. For this reason ShuffleOrders
    // adds 8 to the indexes of the second lane in every half.
    static Type Shuffle(Type a, Type order) { return _mm256_shuffle_epi8(a, order); }
    // Multiplying a 16-bit word by 2^r leaves x << r in the low half of the product and x >> (16 -
    // r) in the unsigned high half, and ORing them gives the rotation. For example, x = 0x8001
    // with power 2 gives 0x0002 | 0x0001 = 0x0003.
    static Type Rotate16(Type a, Type powers) {
        return _mm256_or_si256(_mm256_mullo_epi16(a, powers), _mm256_mulhi_epu16(a, powers));
    }
};

}  // namespace

namespace cipher_avx2 {

// Groups = 2 with four lanes means chunks are done in steps of eight, so the result is count
// rounded down to a multiple of eight.
size_t EncipherChunks(uint8_t* data, size_t count, size_t chunkLength, const BaseKey& key,
                      uint32_t firstChunk, int32_t* sums) {
    return CipherLanes<Vec256, 2, Direction::Encipher>(data, count, chunkLength, key, firstChunk, sums);
}

size_t DecipherChunks(uint8_t* data, size_t count, size_t chunkLength, const BaseKey& key,
                      uint32_t firstChunk, int32_t* sums) {
    return CipherLanes<Vec256, 2, Direction::Decipher>(data, count, chunkLength, key, firstChunk, sums);
}

}  // namespace cipher_avx2
}  // namespace orvekan
