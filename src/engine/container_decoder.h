// Reads a whole container in one pass: its bytes are pushed in as they arrive (from a binary
// file or decoded from an armour), the wrapping is taken off and each first-layer chunk is
// deciphered; the payload goes straight to its sink. The last 128 bytes are held back until the
// end, where they are checked as the trailer. Three batches are in flight: one fills while the
// one before it is deciphered by the cipher's workers (both layers at once), after which it
// goes to the sink. Memory stays bounded whatever the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/chunk_cipher.h"
#include "engine/container.h"

namespace orvekan {

// Receives the payload in order; false stops the run as a write failure.
using PayloadSink = std::function<bool(const uint8_t* data, size_t n)>;

class ContainerDecoder {
public:
    enum class Result {
        kOk,
        kTampered,      // a checksum differs; the whole payload went to the sink
        kNotContainer,  // fewer than 256 bytes, or no magic
        kCut,           // no complete trailer behind the header block
        kSinkFailed,
    };

    ContainerDecoder(const BaseKey& key, const BaseKey& wrapKey, ChunkCipher& cipher, PayloadSink sink);
    // Waits for the batch still with the cipher's workers and wipes every buffer.
    ~ContainerDecoder();
    ContainerDecoder(const ContainerDecoder&) = delete;
    ContainerDecoder& operator=(const ContainerDecoder&) = delete;

    // False once the sink has failed or the bytes cannot be a container.
    bool Feed(const uint8_t* data, size_t n);
    // The same without a copy: the next bytes are read straight into Room() (never empty while
    // Feed would take more), then Added(n) tells how many arrived there.
    std::span<uint8_t> Room();
    bool Added(size_t n);
    Result Finish();

private:
    struct Batch {
        std::vector<uint8_t> bytes;
        size_t size = 0;
    };

    // Moves the batches on after bytes arrived in the filling one.
    void Advance();
    // Hands the full batch that is known not to be the last to the cipher's workers.
    void Dispatch();
    // Waits for the batch with the workers, counts its checksums and gives it to the sink.
    void Collect();
    // The last bytes: at most one full batch and the one filling behind it, trailer included.
    // True when the trailer's checksums agree.
    bool ProcessTail();
    void Wipe();

    BaseKey key_;
    BaseKey wrapKey_;
    ChunkCipher& cipher_;
    PayloadSink sink_;
    size_t chunkLength_;
    size_t wrapLength_;
    // A whole number of first-layer and of wrapping chunks, so that both layers start every
    // batch at a chunk boundary.
    size_t batchSize_;
    uint8_t head_[kWorkBufferSize + 8] = {};
    size_t headSize_ = 0;
    int32_t total_ = 0;
    int32_t headerChecksum_ = 0;
    bool notContainer_ = false;
    bool sinkFailed_ = false;
    Batch batches_[3];
    Batch* filling_ = &batches_[0];
    Batch* ready_ = nullptr;     // full, waiting to learn that more bytes follow it
    Batch* ciphering_ = nullptr;  // with the workers
    uint32_t chunk_ = 1;
    uint32_t wrapChunk_ = 0;
    std::vector<int32_t> sums_;
};

}  // namespace orvekan
