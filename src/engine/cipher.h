// The block cipher, its checksum and the chunk key schedule shared by every enciphered stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvekan {

constexpr int32_t kChecksumModulus = 2147483647;  // 0x7FFFFFFF

// The longest chunk of any layer (the wrapping's: Spread 7 + 120).
constexpr size_t kMaxChunkLength = 127;

// Base key of a stream: four 16-bit words.
struct BaseKey {
    uint16_t w1 = 0, w2 = 0, w3 = 0, w4 = 0;
};

// Key of one call of the primitives.
struct ChunkKeyWords {
    uint16_t k1 = 0, k2 = 0, k3 = 0, k4 = 0, step = 0;
};

// Enciphers the first n bytes of `buffer` in place in 8-byte blocks and returns the checksum of
// the result. The buffer must have room for n rounded up to a multiple of 8; the bytes behind n
// in the last block are overwritten.
int32_t EncipherBuffer(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3,
                       uint16_t k4, uint16_t step);
int32_t EncipherBuffer(uint16_t n, uint8_t* buffer, const ChunkKeyWords& key);

// Checksums the ciphertext as it arrives, then deciphers it in place. Returns the same value that
// EncipherBuffer returned when it produced this ciphertext.
int32_t DecipherBuffer(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3,
                       uint16_t k4, uint16_t step);
int32_t DecipherBuffer(uint16_t n, uint8_t* buffer, const ChunkKeyWords& key);

// The same transformations without processor-specific instructions; the public functions pick
// the fastest form the processor has. For tests that compare the two.
int32_t EncipherBufferPortable(uint16_t n, uint8_t* buffer, const ChunkKeyWords& key);
int32_t DecipherBufferPortable(uint16_t n, uint8_t* buffer, const ChunkKeyWords& key);

// The forms of the block work: the portable one is the reference, the others use the
// processor's vector instructions and give the same bytes.
enum class CipherPath {
    kPortable,
    kShuffle,  // SSSE3: byte shuffles, two chunks per vector
    kAvx2,     // four chunks per vector
};
// The forms this processor has, the portable one first; the last is the fastest.
const std::vector<CipherPath>& AvailableCipherPaths();

// Passes `length` bytes at `data` through the cipher in place as chunks of `chunkLength` bytes
// (8..kMaxChunkLength; the last one may be shorter), numbered from `firstChunk` under `key`,
// in the given form. `sums`, when not null, receives each chunk's checksum. No byte outside
// [data, data + length) is read or written.
void CipherChunks(CipherPath path, bool encipher, uint8_t* data, size_t length, size_t chunkLength,
                  const BaseKey& key, uint32_t firstChunk, int32_t* sums);

// Sum of the signed little-endian 32-bit words of the first n bytes, modulo 0x7FFFFFFF with
// 32-bit wrap-around. Zeroes the bytes behind n in the last word (they are part of the sum).
int32_t BufferChecksum(uint16_t n, uint8_t* buffer);

// ((total + value) wrapping in 32 bits) rem 0x7FFFFFFF, the sign following the dividend.
int32_t CombineChecksum(int32_t total, int32_t value);

// Spread (1..7) of a base key; the stream's Step is 8 * Spread.
uint16_t KeySpread(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4);
uint16_t KeySpread(const BaseKey& key);

// The key words for chunk number i of a stream.
ChunkKeyWords ChunkKey(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4, uint32_t i);
ChunkKeyWords ChunkKey(const BaseKey& key, uint32_t i);

}  // namespace orvekan
