// Writes a whole container in one pass: the payload is read once, each first-layer chunk is
// enciphered, the wrapping is laid over the result, and the bytes go straight to their sink.
// The header's checksum and the trailer are computed as the stream goes. Memory stays bounded
// (one batch of a few MiB), whatever the size of the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/chunk_cipher.h"
#include "engine/container.h"

namespace orvekan {

class InFile;

// Receives the container's bytes in order; false stops the run as a write failure.
using ContainerSink = std::function<bool(const uint8_t* data, size_t n)>;
// Told the payload bytes done so far after each batch.
using BatchDone = std::function<void(uint64_t payloadBytesDone)>;

// `header` holds the header plaintext with its FileDateTime already stored; it is destroyed.
// Status: 0 success; -1 reading the payload failed; -2 the sink failed.
int EncodeContainer(InFile& payload, WorkBuffer& header, const BaseKey& key, const BaseKey& wrapKey,
                    ChunkCipher& cipher, const ContainerSink& sink, const BatchDone& done);

}  // namespace orvekan
