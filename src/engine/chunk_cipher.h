// Enciphering and deciphering runs of consecutive chunks of one stream, spread over threads.
// Each chunk's key follows from the base key and its number alone, so chunks are independent;
// their checksums come back per chunk and the caller combines them in order. The bytes never
// depend on the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cipher.h"

namespace orvekan {

// The longest chunk of any layer (the wrapping's: Spread 7 + 120).
constexpr size_t kMaxChunkLength = 127;

class ChunkCipher {
public:
    // `threads` 0 = one per processor.
    explicit ChunkCipher(unsigned threads);

    // Passes `length` bytes at `data` through the cipher in place as chunks of `chunkLength`
    // (the last one may be shorter), numbered from `firstChunk` under `key`. `sums`, when not
    // null, receives each chunk's checksum.
    void Encipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                  uint32_t firstChunk, std::vector<int32_t>* sums);
    void Decipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                  uint32_t firstChunk, std::vector<int32_t>* sums);

    unsigned threads() const { return threads_; }

private:
    void Run(bool encipher, uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
             uint32_t firstChunk, std::vector<int32_t>* sums);
    unsigned threads_;
};

}  // namespace orvekan
