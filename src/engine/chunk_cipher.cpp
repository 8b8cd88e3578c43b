#include "engine/chunk_cipher.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace orvekan {
namespace {

// Below this many bytes a batch is not worth a thread.
constexpr size_t kBytesPerThreadMinimum = 256 * 1024;

// The primitives overwrite the bytes behind a chunk up to the next 8-byte boundary, which belong
// to the next chunk (perhaps another thread's): each chunk is worked in a copy of its own.
void CipherRange(bool encipher, uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                 uint32_t firstChunk, size_t from, size_t to, int32_t* sums) {
    alignas(8) uint8_t local[kMaxChunkLength + 8];
    for (size_t c = from; c < to; ++c) {
        uint8_t* chunk = data + c * chunkLength;
        const size_t n = std::min(chunkLength, length - c * chunkLength);
        std::memcpy(local, chunk, n);
        const ChunkKeyWords words = ChunkKey(key, firstChunk + static_cast<uint32_t>(c));
        const int32_t sum = encipher ? EncipherBuffer(static_cast<uint16_t>(n), local, words)
                                     : DecipherBuffer(static_cast<uint16_t>(n), local, words);
        std::memcpy(chunk, local, n);
        if (sums) sums[c] = sum;
    }
}

}  // namespace

ChunkCipher::ChunkCipher(unsigned threads)
    : threads_(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

void ChunkCipher::Encipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                           uint32_t firstChunk, std::vector<int32_t>* sums) {
    Run(true, data, length, chunkLength, key, firstChunk, sums);
}

void ChunkCipher::Decipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                           uint32_t firstChunk, std::vector<int32_t>* sums) {
    Run(false, data, length, chunkLength, key, firstChunk, sums);
}

void ChunkCipher::Run(bool encipher, uint8_t* data, size_t length, size_t chunkLength,
                      const BaseKey& key, uint32_t firstChunk, std::vector<int32_t>* sums) {
    const size_t chunks = (length + chunkLength - 1) / chunkLength;
    if (sums) sums->assign(chunks, 0);
    int32_t* sumData = sums ? sums->data() : nullptr;
    const size_t workers =
        std::min<size_t>(threads_, std::max<size_t>(1, length / kBytesPerThreadMinimum));
    if (workers <= 1) {
        CipherRange(encipher, data, length, chunkLength, key, firstChunk, 0, chunks, sumData);
        return;
    }
    // Contiguous runs of chunks, one per thread; this thread takes the first.
    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    const size_t per = (chunks + workers - 1) / workers;
    size_t started = 1;  // runs 1 .. started-1 went to helper threads
    for (size_t w = 1; w < workers; ++w) {
        const size_t from = std::min(chunks, w * per);
        const size_t to = std::min(chunks, from + per);
        try {
            helpers.emplace_back(CipherRange, encipher, data, length, chunkLength, std::cref(key),
                                 firstChunk, from, to, sumData);
        } catch (const std::system_error&) {
            break;  // no more threads to be had (a process or memory limit): fewer will do
        }
        started = w + 1;
    }
    CipherRange(encipher, data, length, chunkLength, key, firstChunk, 0, std::min(chunks, per),
                sumData);
    for (size_t w = started; w < workers; ++w) {
        const size_t from = std::min(chunks, w * per);
        CipherRange(encipher, data, length, chunkLength, key, firstChunk, from, std::min(chunks, from + per),
                    sumData);
    }
    for (std::thread& t : helpers) t.join();
}

}  // namespace orvekan
