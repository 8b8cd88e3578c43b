#include "engine/cipher.h"

#include <algorithm>
#include <cstring>

#include "engine/cipher_blocks.h"
#if defined(__x86_64__)
#include "engine/cipher_avx2.h"
#include "engine/cipher_shuffle.h"
#endif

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

using LanesFunction = size_t (*)(uint8_t*, size_t, size_t, const BaseKey&, uint32_t, int32_t*);

struct PathFunctions {
    CipherFunction encipher = EncipherShifts;
    CipherFunction decipher = DecipherShifts;
    LanesFunction encipherLanes = nullptr;
    LanesFunction decipherLanes = nullptr;
};

PathFunctions FunctionsOf(CipherPath path) {
    PathFunctions f;
#if defined(__x86_64__)
    if (path == CipherPath::kShuffle || path == CipherPath::kAvx2) {
        f.encipher = cipher_shuffle::Encipher;
        f.decipher = cipher_shuffle::Decipher;
        f.encipherLanes = cipher_shuffle::EncipherChunks;
        f.decipherLanes = cipher_shuffle::DecipherChunks;
    }
    if (path == CipherPath::kAvx2) {
        f.encipherLanes = cipher_avx2::EncipherChunks;
        f.decipherLanes = cipher_avx2::DecipherChunks;
    }
#else
    (void)path;
#endif
    return f;
}

}  // namespace

const std::vector<CipherPath>& AvailableCipherPaths() {
    static const std::vector<CipherPath> paths = [] {
        std::vector<CipherPath> p{CipherPath::kPortable};
#if defined(__x86_64__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("ssse3")) p.push_back(CipherPath::kShuffle);
        if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("avx2")) {
            p.push_back(CipherPath::kAvx2);
        }
#endif
        return p;
    }();
    return paths;
}

void CipherChunks(CipherPath path, bool encipher, uint8_t* data, size_t length, size_t chunkLength,
                  const BaseKey& key, uint32_t firstChunk, int32_t* sums) {
    if (length == 0) return;
    const PathFunctions f = FunctionsOf(path);
    // Whole chunks go through the vector form as far as the 8 bytes behind the last of them
    // still lie in the range.
    size_t done = 0;
    const LanesFunction lanes = encipher ? f.encipherLanes : f.decipherLanes;
    if (lanes != nullptr && length >= chunkLength + 8) {
        const size_t count = (length - 8) / chunkLength;
        done = lanes(data, count, chunkLength, key, firstChunk, sums);
    }
    // The rest one at a time. The primitives overwrite the bytes behind a chunk up to the next
    // 8-byte boundary, which belong to the next chunk: each is worked in a copy of its own.
    const CipherFunction one = encipher ? f.encipher : f.decipher;
    const uint16_t step = static_cast<uint16_t>(8 * KeySpread(key));
    alignas(8) uint8_t local[kMaxChunkLength + 8];
    for (size_t c = done; c * chunkLength < length; ++c) {
        uint8_t* chunk = data + c * chunkLength;
        const size_t n = std::min(chunkLength, length - c * chunkLength);
        std::memcpy(local, chunk, n);
        const ChunkKeyWords k = ChunkKey(key, firstChunk + static_cast<uint32_t>(c));
        const int32_t sum = one(static_cast<uint16_t>(n), local, k.k1, k.k2, k.k3, k.k4, step);
        std::memcpy(chunk, local, n);
        if (sums) sums[c] = sum;
    }
    std::memset(local, 0, sizeof local);
}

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
