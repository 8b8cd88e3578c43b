#include "engine/container_encoder.h"

#include <cstring>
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

    std::vector<uint8_t> buffer(batch + kTrailerSize);
    std::vector<int32_t> sums;
    uint32_t chunk = 1;
    uint32_t wrapChunk = 0;
    uint64_t payloadDone = 0;
    for (;;) {
        const size_t n = payload.Read(buffer.data(), batch);
        if (payload.Failed()) return -1;
        cipher.Encipher(buffer.data(), n, chunkLength, key, chunk, &sums);
        for (int32_t sum : sums) total = CombineChecksum(total, sum);
        size_t length = n;
        const bool last = n < batch;
        if (last) {
            uint8_t* trailer = buffer.data() + n;
            std::memset(trailer, 0, kTrailerSize);
            std::memcpy(trailer, kTrailerMark.data(), kTrailerMark.size());
            StoreLe32(trailer + 13, static_cast<uint32_t>(headerChecksum));
            StoreLe32(trailer + 17, static_cast<uint32_t>(total));
            length += kTrailerSize;
        }
        cipher.Encipher(buffer.data(), length, wrapLength, wrapKey, wrapChunk, nullptr);
        if (!sink(buffer.data(), length)) return -2;
        chunk += static_cast<uint32_t>(n / chunkLength);
        wrapChunk += static_cast<uint32_t>(length / wrapLength);
        payloadDone += n;
        if (done) done(payloadDone);
        if (last) break;
    }
    std::memset(buffer.data(), 0, buffer.size());
    return 0;
}

}  // namespace orvekan
