#include "engine/container_encoder.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/byte_order.h"
#include "common/file_io.h"
#include "engine/wrapping.h"

namespace orvekan {
namespace {

// A batch is a whole number of first-layer chunks and of wrapping chunks, so both layers start
// every batch at a chunk boundary.
constexpr size_t kBatchTarget = 2 * 1024 * 1024;

}  // namespace

int EncodeContainer(InFile& payload, WorkBuffer& header, const BaseKey& key, const BaseKey& wrapKey,
                    ChunkCipher& cipher, const ContainerSink& sink, const BatchDone& done) {
    const size_t chunkLength = KeySpread(key) + kDataChunkBase;
    const size_t wrapLength = KeySpread(wrapKey) + kWrapChunkBase;
    const size_t unit = chunkLength * wrapLength;
    const size_t batch = unit * std::max<size_t>(1, kBatchTarget / unit);

    // The magic and the header block pass unwrapped; the block is the stream's chunk 0.
    uint8_t head[kWorkBufferSize + 8] = {};
    std::memcpy(head, kContainerMagic.data(), kContainerMagic.size());
    std::memcpy(head + 4, header.data(), kHeaderBlockSize);
    header.fill(0);
    int32_t total = CombineChecksum(0, EncipherBuffer(kHeaderBlockSize, head + 4, ChunkKey(key, 0)));
    const int32_t headerChecksum = total;
    if (!sink(head, kWorkBufferSize)) return -2;

    // Three batches in flight: one is read while the one before it is enciphered by the
    // cipher's workers and the one before that is written.
    struct Batch {
        std::vector<uint8_t> bytes;
        size_t payload = 0;   // payload bytes in it
        size_t length = 0;    // bytes to write
    };
    // The second and third are made only for a payload longer than one batch.
    Batch batches[3];
    batches[0].bytes.resize(batch + kTrailerSize);
    std::vector<int32_t> sums(batch / chunkLength + 1);
    // Nothing returns while the workers still hold a batch, and no key material is left behind.
    struct Cleanup {
        ChunkCipher& cipher;
        Batch* batches;
        ~Cleanup() {
            cipher.Wait();
            for (int i = 0; i < 3; ++i) {
                if (!batches[i].bytes.empty()) std::memset(batches[i].bytes.data(), 0, batches[i].bytes.size());
            }
        }
    } cleanup{cipher, batches};

    uint32_t chunk = 1;
    uint32_t wrapChunk = 0;
    uint64_t payloadDone = 0;
    Batch* reading = &batches[0];
    Batch* ciphering = &batches[1];
    Batch* writing = &batches[2];
    writing->length = 0;
    reading->payload = payload.Read(reading->bytes.data(), batch);
    if (payload.Failed()) return -1;
    for (;;) {
        std::swap(reading, ciphering);
        const size_t n = ciphering->payload;
        const bool last = n < batch;
        if (!last) {
            // A full batch is enciphered in the background, both layers at once.
            const CipherLayer first{true, chunkLength, key, chunk, sums.data()};
            const CipherLayer second{true, wrapLength, wrapKey, wrapChunk, nullptr};
            cipher.Start(ciphering->bytes.data(), n, first, &second);
            ciphering->length = n;
            chunk += static_cast<uint32_t>(n / chunkLength);
            wrapChunk += static_cast<uint32_t>(n / wrapLength);
        }
        if (writing->length > 0) {
            if (!sink(writing->bytes.data(), writing->length)) return -2;
            payloadDone += writing->payload;
            if (done) done(payloadDone);
            writing->length = 0;
        }
        if (!last) {
            if (reading->bytes.empty()) reading->bytes.resize(batch + kTrailerSize);
            reading->payload = payload.Read(reading->bytes.data(), batch);
            cipher.Wait();
            for (size_t i = 0; i < n / chunkLength; ++i) total = CombineChecksum(total, sums[i]);
            if (payload.Failed()) return -1;
            std::swap(ciphering, writing);
            continue;
        }
        // The last batch: the trailer follows the payload, with the checksum of everything
        // before it, and the wrapping covers both.
        std::vector<int32_t> lastSums;
        cipher.Encipher(ciphering->bytes.data(), n, chunkLength, key, chunk, &lastSums);
        for (int32_t sum : lastSums) total = CombineChecksum(total, sum);
        uint8_t* trailer = ciphering->bytes.data() + n;
        std::memset(trailer, 0, kTrailerSize);
        std::memcpy(trailer, kTrailerMark.data(), kTrailerMark.size());
        StoreLe32(trailer + 13, static_cast<uint32_t>(headerChecksum));
        StoreLe32(trailer + 17, static_cast<uint32_t>(total));
        const size_t length = n + kTrailerSize;
        cipher.Encipher(ciphering->bytes.data(), length, wrapLength, wrapKey, wrapChunk, nullptr);
        if (!sink(ciphering->bytes.data(), length)) return -2;
        payloadDone += n;
        if (done) done(payloadDone);
        break;
    }
    return 0;
}

}  // namespace orvekan
