/*
 * Test helpers that build and rewrite container files in whole-file passes. WriteContainer
 * enciphers a header block from the caller's buffer and then the payload chunk by chunk under one
 * base key, and appends a trailer carrying two checksums. TransformContainer copies an existing
 * container's first work-buffer block unchanged and enciphers or deciphers the rest under a key
 * made from a public password. Both write through DurableOutput, and Commit is skipped whenever
 * reading failed.
 */
#include "support/container_files.h"

#include <cstdint>
#include <cstring>

#include "common/byte_order.h"
#include "common/dos_time.h"
#include "common/durable_output.h"
#include "common/file_io.h"
#include "engine/wrapping.h"

namespace orvekan::testing {

// Every field has a fixed value, so each call returns an equal header.
ContainerHeader SampleHeader() {
    ContainerHeader h;
    h.title = "見積書";
    h.fromName = "山田太郎";
    h.toName = "佐藤花子";
    h.toPublicPassword = "AbCd1234";
    h.createdDate = "2026/12/12";
    h.createdTime = "9:05:07";
    h.sourceName = "報告書.txt";
    return h;
}
namespace {

// Copies source to target, passing everything behind the first 256 bytes through the cipher in
// chunks of Spread + 120 bytes.
int TransformContainer(const std::string& source, const std::string& target,
                       std::string_view publicPassword, bool wrap) {
    InFile in;
    if (!in.Open(source)) return -1;
    uint8_t work[kWorkBufferSize];
    // The length and magic checks come before Create, so a short or foreign source returns 1
    // without touching the target.
    const size_t got = in.Read(work, kWorkBufferSize);
    if (in.Failed()) return -1;
    if (got != kWorkBufferSize || std::memcmp(work, kContainerMagic.data(), 4) != 0) return 1;

    DurableOutput staged;
    if (!staged.Create(target)) return -2;
    OutFile& out = staged.file();
    // The first block passes through unchanged; only what follows it is ciphered.
    out.Write(work, kWorkBufferSize);

    const BaseKey key = WrapKey(publicPassword);
    const size_t chunkLength = KeySpread(key) + kWrapChunkBase;
    size_t n = chunkLength;
    // The loop goes on while each read fills a whole chunk, so a short read is the last chunk. If
    // the rest is an exact multiple of the chunk length, the final read returns 0 and an empty
    // chunk is ciphered and written. Each chunk is keyed by its index, so chunks must be processed
    // in file order.
    for (uint32_t i = 0; n == chunkLength && !out.Failed(); ++i) {
        n = in.Read(work, chunkLength);
        if (in.Failed()) break;
        const ChunkKeyWords chunkKey = ChunkKey(key, i);
        if (wrap) {
            EncipherBuffer(static_cast<uint16_t>(n), work, chunkKey);
        } else {
            DecipherBuffer(static_cast<uint16_t>(n), work, chunkKey);
        }
        out.Write(work, n);
    }
    // Failure is read before Close, and a failed read returns before Commit, so the target is
    // never published.
    const bool readFailed = in.Failed();
    in.Close();
    if (readFailed) return -1;
    if (!staged.Commit()) return -2;
    return 0;
}

}  // namespace

int WriteContainer(const std::string& payloadPath, const std::string& containerPath,
                   WorkBuffer& work, size_t fileDateTimeOffset, const BaseKey* fixedKey) {
    InFile payload;
    if (!payload.Open(payloadPath)) return -1;
    DurableOutput staged;
    if (!staged.Create(containerPath)) return -2;
    OutFile& container = staged.file();

    // A fixed key lets a test reproduce the exact container bytes.
    const BaseKey key = fixedKey ? *fixedKey : DrawBaseKey();
    const size_t chunkLength = KeySpread(key) + kDataChunkBase;
    container.Write(kContainerMagic.data(), kContainerMagic.size());
    // The date is stored only when all four of its bytes fit inside the header block; otherwise it
    // is skipped without an error.
    if (fileDateTimeOffset + 4 <= kHeaderBlockSize) {
        StoreLe32(work.data() + fileDateTimeOffset,
                  static_cast<uint32_t>(FileDosDateTime(payload.Descriptor())));
    }

    int32_t total = 0;
    int32_t headerChecksum = 0;
    size_t length = kHeaderBlockSize;
    // Pass 0 enciphers the header block; each later pass enciphers the chunk read at the end of
    // the pass before. Unlike TransformContainer, a short read does not end the loop; only a read
    // of 0 bytes does.
    for (uint32_t i = 0; length > 0 && !container.Failed(); ++i) {
        const int32_t r = EncipherBuffer(static_cast<uint16_t>(length), work.data(), ChunkKey(key, i));
        total = CombineChecksum(total, r);
        // The header's checksum is the running total after pass 0 alone; `total` goes on to
        // combine every chunk.
        if (i == 0) headerChecksum = total;
        container.Write(work.data(), length);
        length = payload.Read(work.data(), chunkLength);
        if (payload.Failed()) break;
    }

    // The trailer is written only after the whole payload was read. The buffer is zeroed first, so
    // trailer bytes not set below are 0.
    if (!payload.Failed()) {
        work.fill(0);
        std::memcpy(work.data(), kTrailerMark.data(), kTrailerMark.size());
        StoreLe32(work.data() + 13, static_cast<uint32_t>(headerChecksum));
        StoreLe32(work.data() + 17, static_cast<uint32_t>(total));
        container.Write(work.data(), kTrailerSize);
    }
    const bool readFailed = payload.Failed();
    payload.Close();
    if (readFailed) return -1;
    if (!staged.Commit()) return -2;
    return 0;
}

int WrapContainer(const std::string& source, const std::string& target,
                  std::string_view publicPassword) {
    return TransformContainer(source, target, publicPassword, true);
}

int UnwrapContainer(const std::string& source, const std::string& target,
                    std::string_view publicPassword) {
    return TransformContainer(source, target, publicPassword, false);
}

}  // namespace orvekan::testing
