#include "engine/cipher_shuffle.h"

#include <immintrin.h>

#include "engine/cipher_blocks.h"

namespace orvekan {
namespace {

// The same permutations as one byte shuffle (SSSE3), chosen at run time where the processor
// has it. The template takes the whole table and the phase: a row of a table is a subobject,
// which not every compiler accepts as a template argument.
template <const uint8_t (&Table)[4][8], int Phase>
inline uint64_t Shuffle(uint64_t v) {
    constexpr const uint8_t(&P)[8] = Table[Phase];
    const __m128i order = _mm_setr_epi8(static_cast<char>(P[0]), static_cast<char>(P[1]),
                                        static_cast<char>(P[2]), static_cast<char>(P[3]),
                                        static_cast<char>(P[4]), static_cast<char>(P[5]),
                                        static_cast<char>(P[6]), static_cast<char>(P[7]),
                                        -128, -128, -128, -128, -128, -128, -128, -128);
    return static_cast<uint64_t>(
        _mm_cvtsi128_si64(_mm_shuffle_epi8(_mm_cvtsi64_si128(static_cast<long long>(v)), order)));
}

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

}  // namespace

namespace cipher_shuffle {

int32_t Encipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step) {
    return EncipherWith<ShufflePermutation>(n, buffer, KeyState{k1, k2, k3, k4, step});
}

int32_t Decipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step) {
    return DecipherWith<ShufflePermutation>(n, buffer, KeyState{k1, k2, k3, k4, step});
}

}  // namespace cipher_shuffle
}  // namespace orvekan
