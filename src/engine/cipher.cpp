#include "engine/cipher.h"

#include "engine/cipher_blocks.h"
#include "engine/cipher_shuffle.h"

namespace orvekan {

int32_t CombineChecksum(int32_t total, int32_t value) {
    // The sum wraps through the 32-bit sign; the remainder keeps the sign of the dividend.
    return RemModulus(static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(value)));
}

int32_t BufferChecksum(uint16_t n, uint8_t* buffer) {
    int32_t total = 0;
    for (uint32_t at = 0; at < n; at += 8) total = ChecksumBlock(total, buffer + at, at, n);
    return total;
}

namespace {

using CipherFunction = int32_t (*)(uint16_t, uint8_t*, uint16_t, uint16_t, uint16_t, uint16_t,
                                   uint16_t);

int32_t EncipherShifts(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3,
                       uint16_t k4, uint16_t step) {
    return EncipherWith<ShiftPermutation>(n, buffer, KeyState{k1, k2, k3, k4, step});
}

int32_t DecipherShifts(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3,
                       uint16_t k4, uint16_t step) {
    return DecipherWith<ShiftPermutation>(n, buffer, KeyState{k1, k2, k3, k4, step});
}

// The two forms in use: the byte shuffle form where the processor has it.
struct CipherForms {
    CipherFunction encipher = EncipherShifts;
    CipherFunction decipher = DecipherShifts;
};

// Chosen on first use (thread-safe), not during static initialisation: another translation
// unit's static initialiser may encipher before this one ran, and the compiler's processor
// detection may not have run yet either, hence the explicit initialisation.
const CipherForms& Forms() {
    static const CipherForms forms = [] {
        CipherForms f;
#if defined(__x86_64__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("ssse3")) {
            f.encipher = cipher_shuffle::Encipher;
            f.decipher = cipher_shuffle::Decipher;
        }
#endif
        return f;
    }();
    return forms;
}

}  // namespace

int32_t EncipherBuffer(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3,
                       uint16_t k4, uint16_t step) {
    return Forms().encipher(n, buffer, k1, k2, k3, k4, step);
}

int32_t DecipherBuffer(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3,
                       uint16_t k4, uint16_t step) {
    return Forms().decipher(n, buffer, k1, k2, k3, k4, step);
}

int32_t EncipherBufferPortable(uint16_t n, uint8_t* buffer, const ChunkKeyWords& k) {
    return EncipherShifts(n, buffer, k.k1, k.k2, k.k3, k.k4, k.step);
}

int32_t DecipherBufferPortable(uint16_t n, uint8_t* buffer, const ChunkKeyWords& k) {
    return DecipherShifts(n, buffer, k.k1, k.k2, k.k3, k.k4, k.step);
}

int32_t EncipherBuffer(uint16_t n, uint8_t* buffer, const ChunkKeyWords& key) {
    return EncipherBuffer(n, buffer, key.k1, key.k2, key.k3, key.k4, key.step);
}

int32_t DecipherBuffer(uint16_t n, uint8_t* buffer, const ChunkKeyWords& key) {
    return DecipherBuffer(n, buffer, key.k1, key.k2, key.k3, key.k4, key.step);
}

uint16_t KeySpread(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4) {
    const uint16_t d = static_cast<uint16_t>(w1 - w2 + w3 - w4);
    const uint16_t spread = Rotl16(d, 5) % 8;  // bits 11 to 13 of d
    return spread == 0 ? 5 : spread;
}

uint16_t KeySpread(const BaseKey& key) { return KeySpread(key.w1, key.w2, key.w3, key.w4); }

ChunkKeyWords ChunkKey(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4, uint32_t i) {
    const uint16_t step = static_cast<uint16_t>(8 * KeySpread(w1, w2, w3, w4));
    const uint16_t is = static_cast<uint16_t>(i * step);
    return ChunkKeyWords{static_cast<uint16_t>(w1 + is), static_cast<uint16_t>(w2 - is),
                         static_cast<uint16_t>(w3 + 3 * is), static_cast<uint16_t>(w4 - 3 * is),
                         step};
}

ChunkKeyWords ChunkKey(const BaseKey& key, uint32_t i) {
    return ChunkKey(key.w1, key.w2, key.w3, key.w4, i);
}

}  // namespace orvekan
