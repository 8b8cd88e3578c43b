// The cipher's block work with byte shuffles (SSSE3), built in a translation unit of its own
// with that instruction set and called only when the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/cipher.h"

namespace orvekan::cipher_shuffle {

int32_t Encipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step);
int32_t Decipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step);

// Whole chunks two to a vector (see cipher_lanes.h): returns how many of `count` were done; the
// 8 bytes behind the last of them must belong to the caller.
size_t EncipherChunks(uint8_t* data, size_t count, size_t chunkLength, const BaseKey& key,
                      uint32_t firstChunk, int32_t* sums);
size_t DecipherChunks(uint8_t* data, size_t count, size_t chunkLength, const BaseKey& key,
                      uint32_t firstChunk, int32_t* sums);

}  // namespace orvekan::cipher_shuffle
