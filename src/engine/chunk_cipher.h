// Enciphering and deciphering runs of consecutive chunks of one stream, spread over a pool of
// worker threads that lives as long as the object. Each chunk's key follows from the base key
// and its number alone, so chunks are independent; their checksums come back per chunk and the
// caller combines them in order. The bytes never depend on the number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/cipher.h"

namespace orvekan {

// One pass of the cipher over a run of chunks that starts at the run's first byte.
struct CipherLayer {
    bool encipher = true;
    size_t chunkLength = 0;
    BaseKey key;
    uint32_t firstChunk = 0;
    // Each chunk's checksum, when not null: room for one per chunk of the run.
    int32_t* sums = nullptr;
};

class ChunkCipher {
public:
    // `threads` 0 = one per processor. `path` chooses the form of the block work (the fastest
    // the processor has unless a test asks for another).
    explicit ChunkCipher(unsigned threads);
    ChunkCipher(unsigned threads, CipherPath path);
    ~ChunkCipher();
    ChunkCipher(const ChunkCipher&) = delete;
    ChunkCipher& operator=(const ChunkCipher&) = delete;

    // Passes `length` bytes at `data` through the cipher in place as chunks of `chunkLength`
    // (the last one may be shorter), numbered from `firstChunk` under `key`. `sums`, when not
    // null, receives each chunk's checksum.
    void Encipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                  uint32_t firstChunk, std::vector<int32_t>* sums);
    void Decipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                  uint32_t firstChunk, std::vector<int32_t>* sums);

    // Passes the run through one or two layers in turn, in the background: the call returns at
    // once and Wait() returns when the run is done. Each part of the run goes through both
    // layers while it is in the cache, so the run is cut at multiples of both chunk lengths.
    // Nothing may touch the run, nor the checksums, before Wait(); one run at a time.
    void Start(uint8_t* data, size_t length, const CipherLayer& first, const CipherLayer* second);
    void Wait();

    unsigned threads() const { return threads_; }

private:
    struct Run {
        uint8_t* data = nullptr;
        size_t length = 0;
        size_t partLength = 0;
        size_t parts = 0;
        CipherLayer layers[2];
        int layerCount = 0;
    };

    void Go(const Run& run);
    void WorkPart(const Run& run, size_t part) const;
    // Takes and works parts of the current run until none is left.
    void Help(std::unique_lock<std::mutex>& lock);
    void WorkerLoop();
    void StartWorkers();

    unsigned threads_;
    CipherPath path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::thread> workers_;
    bool workersStarted_ = false;
    bool stopping_ = false;
    uint64_t generation_ = 0;
    Run run_;
    size_t nextPart_ = 0;
    size_t partsLeft_ = 0;
};

}  // namespace orvekan
