#include "engine/chunk_cipher.h"

#include <algorithm>
#include <system_error>

namespace orvekan {
namespace {

// A part is small enough to stay in the cache between the two layers and to share the work out
// evenly, and large enough that handing it out costs little.
constexpr size_t kPartTarget = 64 * 1024;

}  // namespace

ChunkCipher::ChunkCipher(unsigned threads) : ChunkCipher(threads, AvailableCipherPaths().back()) {}

ChunkCipher::ChunkCipher(unsigned threads, CipherPath path)
    : threads_(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
      path_(path) {}

ChunkCipher::~ChunkCipher() {
    Wait();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// The workers are started with the first run that has work for them. A thread that cannot be
// started leaves the pool smaller; with none at all the caller works every part itself.
void ChunkCipher::StartWorkers() {
    workersStarted_ = true;
    workers_.reserve(threads_);
    for (unsigned i = 0; i < threads_; ++i) {
        try {
            workers_.emplace_back(&ChunkCipher::WorkerLoop, this);
        } catch (const std::system_error&) {
            break;
        }
    }
}

void ChunkCipher::Encipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                           uint32_t firstChunk, std::vector<int32_t>* sums) {
    const size_t chunks = (length + chunkLength - 1) / chunkLength;
    if (sums) sums->assign(chunks, 0);
    Start(data, length, CipherLayer{true, chunkLength, key, firstChunk, sums ? sums->data() : nullptr},
          nullptr);
    Wait();
}

void ChunkCipher::Decipher(uint8_t* data, size_t length, size_t chunkLength, const BaseKey& key,
                           uint32_t firstChunk, std::vector<int32_t>* sums) {
    const size_t chunks = (length + chunkLength - 1) / chunkLength;
    if (sums) sums->assign(chunks, 0);
    Start(data, length, CipherLayer{false, chunkLength, key, firstChunk, sums ? sums->data() : nullptr},
          nullptr);
    Wait();
}

void ChunkCipher::Start(uint8_t* data, size_t length, const CipherLayer& first,
                        const CipherLayer* second) {
    Run run;
    run.data = data;
    run.length = length;
    run.layers[0] = first;
    run.layerCount = 1;
    size_t unit = first.chunkLength;
    if (second != nullptr) {
        run.layers[1] = *second;
        run.layerCount = 2;
        unit *= second->chunkLength;
    }
    run.partLength = unit * std::max<size_t>(1, kPartTarget / unit);
    run.parts = length == 0 ? 0 : (length + run.partLength - 1) / run.partLength;
    Go(run);
}

void ChunkCipher::Go(const Run& run) {
    std::unique_lock<std::mutex> lock(mutex_);
    run_ = run;
    nextPart_ = 0;
    partsLeft_ = run.parts;
    // A single part is not worth waking anyone: it is worked in Wait().
    if (run.parts > 1 && threads_ > 1) {
        if (!workersStarted_) StartWorkers();
        ++generation_;
        lock.unlock();
        wake_.notify_all();
    }
}

void ChunkCipher::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    Help(lock);
    finished_.wait(lock, [this] { return partsLeft_ == 0; });
}

void ChunkCipher::Help(std::unique_lock<std::mutex>& lock) {
    while (nextPart_ < run_.parts) {
        const size_t part = nextPart_++;
        const Run run = run_;
        lock.unlock();
        WorkPart(run, part);
        lock.lock();
        if (--partsLeft_ == 0) finished_.notify_all();
    }
}

void ChunkCipher::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = generation_;
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        Help(lock);
    }
}

void ChunkCipher::WorkPart(const Run& run, size_t part) const {
    const size_t from = part * run.partLength;
    const size_t length = std::min(run.partLength, run.length - from);
    for (int i = 0; i < run.layerCount; ++i) {
        const CipherLayer& layer = run.layers[i];
        const size_t chunk = from / layer.chunkLength;
        CipherChunks(path_, layer.encipher, run.data + from, length, layer.chunkLength, layer.key,
                     layer.firstChunk + static_cast<uint32_t>(chunk),
                     layer.sums ? layer.sums + chunk : nullptr);
    }
}

}  // namespace orvekan
