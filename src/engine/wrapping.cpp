/*
 * Wraps or unwraps a container under a key derived from the recipient's public password. The first
 * block is checked for the magic bytes and copied unchanged. The rest is ciphered chunk by chunk,
 * with a key for each chunk index. Returns 0 on success, 1 when the input is not a container, -1
 * on a read failure and -2 on a write failure.
 */
#include "engine/wrapping.h"

#include <cstdint>
#include <cstring>

#include "common/durable_output.h"
#include "common/file_io.h"
#include "engine/cipher.h"
#include "engine/container.h"
#include "engine/password.h"

namespace orvekan {
namespace {

// Copies source to target, passing everything behind the first 256 bytes through the cipher in
// chunks of Spread + 120 bytes.
int TransformContainer(const std::string& source, const std::string& target,
                       std::string_view publicPassword, bool wrap) {
    InFile in;
    if (!in.Open(source)) return -1;
    uint8_t work[kWorkBufferSize];
    const size_t got = in.Read(work, kWorkBufferSize);
    if (in.Failed()) return -1;
    // A short first block or a missing magic returns 1 before any output is created.
    if (got != kWorkBufferSize || std::memcmp(work, kContainerMagic.data(), 4) != 0) return 1;

    DurableOutput staged;
    if (!staged.Create(target)) return -2;
    OutFile& out = staged.file();
    out.Write(work, kWorkBufferSize);

    const BaseKey key = WrapKey(publicPassword);
    // Wrapping and unwrapping derive the same chunk length from the same password, so both
    // directions see identical chunk boundaries and indices.
    const size_t chunkLength = KeySpread(key) + kWrapChunkBase;
    size_t n = chunkLength;
    // The loop stops after the first short read. A remainder that is an exact multiple of the
    // chunk length ends with one read of zero bytes, which writes nothing.
    for (uint32_t i = 0; n == chunkLength && !out.Failed(); ++i) {
        n = in.Read(work, chunkLength);
        if (in.Failed()) break;
        const ChunkKeyWords chunkKey = ChunkKey(key, i);
        if (wrap) {
            // n never exceeds chunkLength, so the cast to 16 bits keeps the count as long as
            // chunkLength does.
            EncipherBuffer(static_cast<uint16_t>(n), work, chunkKey);
        } else {
            DecipherBuffer(static_cast<uint16_t>(n), work, chunkKey);
        }
        out.Write(work, n);
    }
    const bool readFailed = in.Failed();
    in.Close();
    // On a read failure the staged file is never committed, so nothing is committed to the target.
    if (readFailed) return -1;
    if (!staged.Commit()) return -2;
    return 0;
}

}  // namespace

BaseKey WrapKey(std::string_view publicPassword) {
    // Mode 1 yields 8 bytes in the range 16..254. They are packed in pairs, high byte first; for
    // example, 0x10 and 0x20 become 0x1020.
    const std::string d = DerivePassword(1, publicPassword);
    auto byte = [&](size_t i) { return static_cast<uint16_t>(static_cast<uint8_t>(d[i])); };
    return BaseKey{static_cast<uint16_t>(byte(0) << 8 | byte(1)),
                   static_cast<uint16_t>(byte(2) << 8 | byte(3)),
                   static_cast<uint16_t>(byte(4) << 8 | byte(5)),
                   static_cast<uint16_t>(byte(6) << 8 | byte(7))};
}

int WrapContainer(const std::string& source, const std::string& target,
                  std::string_view publicPassword) {
    // Both entry points share one routine and differ only in the cipher direction.
    return TransformContainer(source, target, publicPassword, true);
}

int UnwrapContainer(const std::string& source, const std::string& target,
                    std::string_view publicPassword) {
    return TransformContainer(source, target, publicPassword, false);
}

}  // namespace orvekan
