#include "engine/age_stream.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/crypto_library.h"

namespace orvekan {
namespace {

constexpr size_t kSealedChunkSize = kAgeChunkSize + kAgeTagSize;
// Chunks handled together: 2 MiB of plain text. A run holds one batch being read and two being
// sealed or opened and written, about 6 MiB beside its files (4 MiB batches were no faster and
// took the run past 16 MiB).
constexpr size_t kBatchChunks = 32;

using ChunkNonce = std::array<uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES>;

ChunkNonce MakeNonce(uint64_t counter, bool last) {
    ChunkNonce nonce{};
    for (int i = 0; i < 8; ++i) nonce[10 - i] = static_cast<uint8_t>(counter >> (8 * i));
    nonce[11] = last ? 1 : 0;
    return nonce;
}

unsigned ThreadCount(unsigned wanted) {
    if (wanted == 0) wanted = std::max(1u, std::thread::hardware_concurrency());
    return std::min<unsigned>(wanted, kBatchChunks);
}

// Runs work(i) for i in [0, count) on up to `threads` threads (this one among them).
template <typename Work>
void ForEachChunk(size_t count, unsigned threads, const Work& work) {
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(threads, count)) ;
    if (helpers <= 1) {
        for (size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&]() {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) work(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(helpers - 1);
    for (unsigned t = 1; t < helpers; ++t) {
        try {
            pool.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those started and this one share the chunks
        }
    }
    run();
    for (std::thread& thread : pool) thread.join();
}

// Writes each batch on a thread of its own while the next batch is read and sealed or
// opened. The caller takes turns between two buffers: a batch's write ends before the next
// starts, and before its buffer is filled again two batches later.
class OverlappedWriter {
public:
    explicit OverlappedWriter(const AgeSink& out) : out_(out) {}
    ~OverlappedWriter() { Wait(); }
    OverlappedWriter(const OverlappedWriter&) = delete;
    OverlappedWriter& operator=(const OverlappedWriter&) = delete;

    // Waits for the write under way; false once any write failed.
    bool Wait() {
        if (pending_.valid()) ok_ = pending_.get() && ok_;
        return ok_;
    }
    // Starts writing `n` bytes at `data` once the write under way has ended; false when that
    // one (or this one, written here for want of a thread) failed.
    bool Start(const uint8_t* data, size_t n) {
        if (!Wait()) return false;
        try {
            pending_ = std::async(std::launch::async, [this, data, n] { return WriteSlices(data, n); });
        } catch (const std::system_error&) {
            ok_ = WriteSlices(data, n);
        }
        return ok_;
    }

private:
    // Writes of a chunk's size: copying a batch into the file in one large write costs the
    // kernel several times as much (measured: 1 GiB in 4 MiB writes took three times the
    // system time of 64 KiB writes), as neither side of the copy stays in the cache.
    bool WriteSlices(const uint8_t* data, size_t n) const {
        for (size_t done = 0; done < n; done += kAgeChunkSize) {
            if (!out_(data + done, std::min(kAgeChunkSize, n - done))) return false;
        }
        return true;
    }

    const AgeSink& out_;
    std::future<bool> pending_;
    bool ok_ = true;
};

}  // namespace

Key32 AgePayloadKey(const AgeFileKey& fileKey, const uint8_t* nonce) {
    return HkdfSha256(fileKey, {nonce, kAgePayloadNonceSize}, "payload");
}

AgeStatus SealAgePayload(AgeSource& plain, const AgeFileKey& fileKey, const AgeSink& out,
                         const AgeStreamOptions& options) {
    InitCryptoLibrary();
    uint8_t nonce[kAgePayloadNonceSize];
    randombytes_buf(nonce, sizeof nonce);
    Key32 key = AgePayloadKey(fileKey, nonce);
    if (!out(nonce, sizeof nonce)) return AgeStatus::kWriteFailed;
    const unsigned threads = ThreadCount(options.threads);
    // One byte more than a batch is read, to know whether the batch's last chunk is the file's.
    std::vector<uint8_t> in(kBatchChunks * kAgeChunkSize + 1);
    std::vector<uint8_t> sealedBuffers[2] = {std::vector<uint8_t>(kBatchChunks * kSealedChunkSize),
                                             std::vector<uint8_t>(kBatchChunks * kSealedChunkSize)};
    int turn = 0;
    OverlappedWriter writer(out);
    size_t held = 0;  // bytes carried over from the previous read
    uint64_t counter = 0;
    AgeStatus status = AgeStatus::kOk;
    for (;;) {
        if (options.cancelled && options.cancelled()) {
            status = AgeStatus::kCancelled;
            break;
        }
        held += ReadFull(plain, in.data() + held, in.size() - held);
        if (plain.failure() != AgeStatus::kOk) {
            status = plain.failure();
            break;
        }
        const bool end = held < in.size();
        const size_t bytes = end ? held : in.size() - 1;
        // An empty file still has one (empty, final) chunk.
        const size_t chunks = std::max<size_t>(1, (bytes + kAgeChunkSize - 1) / kAgeChunkSize);
        std::vector<uint8_t>& sealed = sealedBuffers[turn];
        turn ^= 1;
        ForEachChunk(chunks, threads, [&](size_t i) {
            const size_t offset = i * kAgeChunkSize;
            const size_t length = std::min(kAgeChunkSize, bytes - offset);
            const ChunkNonce chunkNonce = MakeNonce(counter + i, end && i + 1 == chunks);
            crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data() + i * kSealedChunkSize,
                                                      nullptr, in.data() + offset, length,
                                                      nullptr, 0, nullptr, chunkNonce.data(),
                                                      key.data());
        });
        const size_t sealedBytes = (chunks - 1) * kSealedChunkSize +
                                   (bytes - (chunks - 1) * kAgeChunkSize) + kAgeTagSize;
        if (!writer.Start(sealed.data(), sealedBytes)) {
            status = AgeStatus::kWriteFailed;
            break;
        }
        if (options.onBatch) options.onBatch();
        if (end) break;
        counter += chunks;
        in[0] = in[in.size() - 1];
        held = 1;
    }
    if (!writer.Wait() && status == AgeStatus::kOk) status = AgeStatus::kWriteFailed;
    sodium_memzero(key.data(), key.size());
    sodium_memzero(in.data(), in.size());
    return status;
}

AgeStatus OpenAgePayload(AgeSource& sealed, const AgeFileKey& fileKey, const AgeSink& out,
                         const AgeStreamOptions& options) {
    InitCryptoLibrary();
    uint8_t nonce[kAgePayloadNonceSize];
    if (ReadFull(sealed, nonce, sizeof nonce) != sizeof nonce) {
        // Without a whole nonce there is no payload at all: the file ends inside its header.
        return sealed.failure() != AgeStatus::kOk ? sealed.failure() : AgeStatus::kHeaderFailure;
    }
    Key32 key = AgePayloadKey(fileKey, nonce);
    const unsigned threads = ThreadCount(options.threads);
    std::vector<uint8_t> in(kBatchChunks * kSealedChunkSize + 1);
    std::vector<uint8_t> plainBuffers[2] = {std::vector<uint8_t>(kBatchChunks * kAgeChunkSize),
                                            std::vector<uint8_t>(kBatchChunks * kAgeChunkSize)};
    int turn = 0;
    OverlappedWriter writer(out);
    // How each chunk of a batch opened.
    enum : uint8_t { kNotOpened, kOpenedMiddle, kOpenedLast };
    std::vector<uint8_t> opened(kBatchChunks);
    size_t held = 0;
    uint64_t counter = 0;
    AgeStatus status = AgeStatus::kOk;
    for (;;) {
        if (options.cancelled && options.cancelled()) {
            status = AgeStatus::kCancelled;
            break;
        }
        held += ReadFull(sealed, in.data() + held, in.size() - held);
        // The source's own failure (armour, read error) comes first: it is found before the
        // end is reported, so no chunk of a broken input is taken as the last.
        if (sealed.failure() != AgeStatus::kOk) {
            status = sealed.failure();
            break;
        }
        const bool end = held < in.size();
        const size_t bytes = end ? held : in.size() - 1;
        if (bytes == 0) {  // no chunk at all, not even the empty final one
            status = AgeStatus::kPayloadFailure;
            break;
        }
        const size_t chunks = (bytes + kSealedChunkSize - 1) / kSealedChunkSize;
        std::vector<uint8_t>& plain = plainBuffers[turn];
        turn ^= 1;
        ForEachChunk(chunks, threads, [&](size_t i) {
            const size_t offset = i * kSealedChunkSize;
            const size_t length = std::min(kSealedChunkSize, bytes - offset);
            opened[i] = kNotOpened;
            if (length < kAgeTagSize) return;
            // A short chunk can only be the last one. A full chunk is normally followed by
            // more; only when it does not open so is it tried as the last.
            const bool full = length == kSealedChunkSize;
            for (bool last = !full;; last = true) {
                const ChunkNonce chunkNonce = MakeNonce(counter + i, last);
                if (crypto_aead_chacha20poly1305_ietf_decrypt(
                        plain.data() + i * kAgeChunkSize, nullptr, nullptr, in.data() + offset,
                        length, nullptr, 0, chunkNonce.data(), key.data()) == 0) {
                    opened[i] = last ? kOpenedLast : kOpenedMiddle;
                    return;
                }
                if (last) return;
            }
        });
        // Release in order: every chunk that authenticated, up to the first that did not, or
        // up to and including the last chunk, after which nothing may follow.
        size_t release = 0;
        bool broken = false;
        bool finished = false;
        for (size_t i = 0; i < chunks && !broken && !finished; ++i) {
            const size_t length = std::min(kSealedChunkSize, bytes - i * kSealedChunkSize);
            if (opened[i] == kNotOpened) {
                broken = true;
            } else if (opened[i] == kOpenedLast && length == kAgeTagSize && counter + i != 0) {
                broken = true;  // only a wholly empty payload ends in an empty chunk
            } else {
                release += length - kAgeTagSize;
                if (opened[i] == kOpenedLast) {
                    finished = true;
                    broken = i + 1 < chunks || !end;  // data after the last chunk
                } else if (i + 1 == chunks && end) {
                    broken = true;  // the input ended without a last chunk
                }
            }
        }
        if (release != 0 && !writer.Start(plain.data(), release)) {
            status = AgeStatus::kWriteFailed;
            break;
        }
        if (broken) {
            status = AgeStatus::kPayloadFailure;
            break;
        }
        if (options.onBatch) options.onBatch();
        if (finished) break;
        counter += chunks;
        in[0] = in[in.size() - 1];
        held = 1;
    }
    // A payload that failed keeps its status; the bytes released before it are written.
    if (!writer.Wait() && status == AgeStatus::kOk) status = AgeStatus::kWriteFailed;
    sodium_memzero(key.data(), key.size());
    for (std::vector<uint8_t>& plain : plainBuffers) sodium_memzero(plain.data(), plain.size());
    return status;
}

}  // namespace orvekan
