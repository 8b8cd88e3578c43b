// The age payload: a 16-byte nonce, then the plain bytes in chunks of 64 KiB, each sealed with
// ChaCha20-Poly1305 under the payload key and a nonce of an 11-byte counter and a last-chunk
// flag. Chunks are independent, so a batch of them is sealed or opened on several threads; the
// bytes never depend on how many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/age_header.h"
#include "engine/age_source.h"

namespace orvekan {

constexpr size_t kAgeChunkSize = 64 * 1024;
constexpr size_t kAgeTagSize = 16;
constexpr size_t kAgePayloadNonceSize = 16;

// The payload key of a file key and the payload's nonce.
Key32 AgePayloadKey(const AgeFileKey& fileKey, const uint8_t* nonce);

struct AgeStreamOptions {
    unsigned threads = 1;          // 0: one per processor
    std::function<void()> onBatch;  // after every batch written: a chance to report progress
    std::function<bool()> cancelled;  // asked between batches; true stops the run
};

// Seals all of `plain` as a payload under `fileKey` (the nonce is made here) into `out`.
AgeStatus SealAgePayload(AgeSource& plain, const AgeFileKey& fileKey, const AgeSink& out,
                         const AgeStreamOptions& options);

// Opens the payload that follows the header in `sealed`. Only authenticated bytes reach `out`,
// in order; on kPayloadFailure those before the first bad chunk have been written. A failure of
// the source itself (an armour, a read error) is returned as that failure.
AgeStatus OpenAgePayload(AgeSource& sealed, const AgeFileKey& fileKey, const AgeSink& out,
                         const AgeStreamOptions& options);

}  // namespace orvekan
