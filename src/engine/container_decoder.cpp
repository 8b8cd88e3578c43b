/*
 * Drives the three batches declared with the class. The first 256 bytes go to head_, where the
 * magic is checked and the header block is deciphered as chunk 0. Every later byte lands in the
 * filling batch. A full batch waits as ready_ until a trailer's worth of bytes follows it, then
 * goes to the workers. It is collected (checksums summed, payload sunk) just before the next batch
 * is dispatched. Finish hands what is left, at most one full batch plus a partial one, to
 * ProcessTail, which deciphers it on this thread and compares the trailer's checksums.
 */
#include "engine/container_decoder.h"

#include <algorithm>
#include <cstring>

#include "common/byte_order.h"
#include "engine/wrapping.h"

namespace orvekan {
namespace {

constexpr size_t kBatchTarget = 2 * 1024 * 1024;

}  // namespace

ContainerDecoder::ContainerDecoder(const BaseKey& key, const BaseKey& wrapKey, ChunkCipher& cipher,
                                   PayloadSink sink)
    : key_(key),
      wrapKey_(wrapKey),
      cipher_(cipher),
      sink_(std::move(sink)),
      chunkLength_(KeySpread(key) + kDataChunkBase),
      wrapLength_(KeySpread(wrapKey) + kWrapChunkBase) {
    // Example with chunk lengths 40 and 50: the unit is 2000, and 2,097,152 / 2000 = 1048 units,
    // so a batch is 2,096,000 bytes. A unit above 2 MiB still gives one unit per batch.
    const size_t unit = chunkLength_ * wrapLength_;
    batchSize_ = unit * std::max<size_t>(1, kBatchTarget / unit);
    // Shared by every dispatched batch, so one batch's sums must be read in Collect before the
    // next Start reuses them.
    sums_.resize(batchSize_ / chunkLength_ + 1);
}

ContainerDecoder::~ContainerDecoder() {
    // The workers may still be writing into a batch, so it cannot be wiped before they stop.
    if (ciphering_ != nullptr) cipher_.Wait();
    Wipe();
}

void ContainerDecoder::Wipe() {
    for (Batch& b : batches_) {
        if (!b.bytes.empty()) std::memset(b.bytes.data(), 0, b.bytes.size());
    }
    std::memset(head_, 0, sizeof head_);
}

bool ContainerDecoder::Feed(const uint8_t* data, size_t n) {
    while (n > 0 && !notContainer_ && !sinkFailed_) {
        const std::span<uint8_t> room = Room();
        const size_t take = std::min(n, room.size());
        std::memcpy(room.data(), data, take);
        data += take;
        n -= take;
        Added(take);
    }
    return !notContainer_ && !sinkFailed_;
}

std::span<uint8_t> ContainerDecoder::Room() {
    if (headSize_ < kWorkBufferSize) return {head_ + headSize_, kWorkBufferSize - headSize_};
    // The second and third batches are made only for a payload longer than one batch.
    if (filling_->bytes.empty()) filling_->bytes.resize(batchSize_);
    return {filling_->bytes.data() + filling_->size, batchSize_ - filling_->size};
}

bool ContainerDecoder::Added(size_t n) {
    if (notContainer_ || sinkFailed_) return false;
    if (headSize_ < kWorkBufferSize) {
        headSize_ += n;
        if (headSize_ < kWorkBufferSize) return true;
        // The magic is checked only once all 256 bytes are in; a shorter input is turned away by
        // Finish instead.
        if (std::memcmp(head_, kContainerMagic.data(), 4) != 0) {
            notContainer_ = true;
            return false;
        }
        // The header block's checksum starts the running total and is also kept for the trailer's
        // first check.
        total_ = CombineChecksum(0, DecipherBuffer(kHeaderBlockSize, head_ + 4, ChunkKey(key_, 0)));
        headerChecksum_ = total_;
        return true;
    }
    filling_->size += n;
    Advance();
    return !sinkFailed_;
}

void ContainerDecoder::Advance() {
    // A full batch may end in (part of) the trailer until the trailer's length follows it.
    if (ready_ != nullptr && filling_->size >= kTrailerSize) Dispatch();
    if (filling_->size < batchSize_ || sinkFailed_) return;
    // Reached only with ready_ empty: the filling batch passed 128 bytes before it filled, and
    // that already dispatched the previous ready batch.
    ready_ = filling_;
    for (Batch& b : batches_) {
        if (&b != ready_ && &b != ciphering_) {
            filling_ = &b;
            break;
        }
    }
}

void ContainerDecoder::Dispatch() {
    // Collect comes first, because the sums buffer is shared between batches.
    Collect();
    if (sinkFailed_) return;
    // Both layers in one pass: the wrapping comes off, then the first layer.
    const CipherLayer unwrap{false, wrapLength_, wrapKey_, wrapChunk_, nullptr};
    const CipherLayer open{false, chunkLength_, key_, chunk_, sums_.data()};
    cipher_.Start(ready_->bytes.data(), batchSize_, unwrap, &open);
    wrapChunk_ += static_cast<uint32_t>(batchSize_ / wrapLength_);
    chunk_ += static_cast<uint32_t>(batchSize_ / chunkLength_);
    ciphering_ = ready_;
    ready_ = nullptr;
}

void ContainerDecoder::Collect() {
    if (ciphering_ == nullptr) return;
    cipher_.Wait();
    for (size_t i = 0; i < batchSize_ / chunkLength_; ++i) total_ = CombineChecksum(total_, sums_[i]);
    if (!sink_(ciphering_->bytes.data(), batchSize_)) sinkFailed_ = true;
    ciphering_->size = 0;
    ciphering_ = nullptr;
}

bool ContainerDecoder::ProcessTail() {
    // Here the filling batch holds fewer bytes than a trailer whenever a full one is ready, so
    // the payload's end lies in the first of them.
    Batch* const last = ready_ != nullptr ? ready_ : filling_;
    const size_t tailSize = (ready_ != nullptr ? batchSize_ : 0) + filling_->size;
    if (ready_ != nullptr) {
        // Unlike full batches, the tail is deciphered here, wrapping first, which leaves the
        // trailer in plain form.
        cipher_.Decipher(ready_->bytes.data(), batchSize_, wrapLength_, wrapKey_, wrapChunk_, nullptr);
        wrapChunk_ += static_cast<uint32_t>(batchSize_ / wrapLength_);
    }
    cipher_.Decipher(filling_->bytes.data(), filling_->size, wrapLength_, wrapKey_, wrapChunk_, nullptr);
    const size_t payload = tailSize - kTrailerSize;
    std::vector<int32_t> sums;
    // Only the payload has a first layer; the trailer carries the wrapping alone.
    cipher_.Decipher(last->bytes.data(), payload, chunkLength_, key_, chunk_, &sums);
    for (int32_t sum : sums) total_ = CombineChecksum(total_, sum);
    if (payload > 0 && !sink_(last->bytes.data(), payload)) {
        sinkFailed_ = true;
        return false;
    }
    uint8_t trailer[kTrailerSize];
    // The trailer may straddle both batches. With 50 bytes filling behind a ready batch, the
    // payload ends 78 bytes before the ready batch's end, and the other 50 trailer bytes come from
    // the filling one.
    const size_t inLast = std::min(kTrailerSize, (last == ready_ ? batchSize_ : filling_->size) - payload);
    std::memcpy(trailer, last->bytes.data() + payload, inLast);
    if (inLast < kTrailerSize) std::memcpy(trailer + inLast, filling_->bytes.data(), kTrailerSize - inLast);
    // Little-endian at offsets 13 and 17: the header checksum, then the total over every chunk.
    const bool intact = LoadLeS32(trailer + 13) == headerChecksum_ && LoadLeS32(trailer + 17) == total_;
    std::memset(trailer, 0, sizeof trailer);
    return intact;
}

ContainerDecoder::Result ContainerDecoder::Finish() {
    if (headSize_ < kWorkBufferSize || notContainer_) return Result::kNotContainer;
    Collect();
    if (sinkFailed_) return Result::kSinkFailed;
    const size_t tailSize = (ready_ != nullptr ? batchSize_ : 0) + filling_->size;
    if (tailSize < kTrailerSize) return Result::kCut;
    // When the input ended exactly at a batch boundary, the new filling batch never got a buffer,
    // but ProcessTail still reads from it.
    if (filling_->bytes.empty()) filling_->bytes.resize(batchSize_);
    const bool intact = ProcessTail();
    Wipe();
    if (sinkFailed_) return Result::kSinkFailed;
    return intact ? Result::kOk : Result::kTampered;
}

}  // namespace orvekan
