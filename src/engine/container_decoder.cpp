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
      wrapLength_(KeySpread(wrapKey) + kWrapChunkBase),
      buffer_(kBatchTarget + kTrailerSize + 2 * kMaxChunkLength) {}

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
    return {buffer_.data() + size_, buffer_.size() - size_};
}

bool ContainerDecoder::Added(size_t n) {
    if (notContainer_ || sinkFailed_) return false;
    if (headSize_ < kWorkBufferSize) {
        headSize_ += n;
        if (headSize_ < kWorkBufferSize) return true;
        if (std::memcmp(head_, kContainerMagic.data(), 4) != 0) {
            notContainer_ = true;
            return false;
        }
        total_ = CombineChecksum(0, DecipherBuffer(kHeaderBlockSize, head_ + 4, ChunkKey(key_, 0)));
        headerChecksum_ = total_;
        return true;
    }
    size_ += n;
    if (size_ == buffer_.size()) Process(false);
    return !sinkFailed_;
}

void ContainerDecoder::Process(bool atEnd) {
    // The wrapping: whole chunks only until the end, so its chunk numbers stay in step.
    const size_t wrapped = size_ - unwrapped_;
    const size_t unwrap = atEnd ? wrapped : wrapped / wrapLength_ * wrapLength_;
    cipher_.Decipher(buffer_.data() + unwrapped_, unwrap, wrapLength_, wrapKey_, wrapChunk_, nullptr);
    wrapChunk_ += static_cast<uint32_t>(unwrap / wrapLength_);
    unwrapped_ += unwrap;
    // The first layer, short of the last 128 bytes, which may be the trailer.
    if (unwrapped_ <= kTrailerSize) return;
    const size_t ready = unwrapped_ - kTrailerSize;
    const size_t length = atEnd ? ready : ready / chunkLength_ * chunkLength_;
    cipher_.Decipher(buffer_.data(), length, chunkLength_, key_, chunk_, &sums_);
    for (int32_t sum : sums_) total_ = CombineChecksum(total_, sum);
    chunk_ += static_cast<uint32_t>(length / chunkLength_);
    if (length > 0 && !sink_(buffer_.data(), length)) sinkFailed_ = true;
    std::memmove(buffer_.data(), buffer_.data() + length, size_ - length);
    size_ -= length;
    unwrapped_ -= length;
}

ContainerDecoder::Result ContainerDecoder::Finish() {
    if (headSize_ < kWorkBufferSize || notContainer_) return Result::kNotContainer;
    if (sinkFailed_) return Result::kSinkFailed;
    if (size_ < kTrailerSize) return Result::kCut;
    Process(true);
    if (sinkFailed_) return Result::kSinkFailed;
    const uint8_t* trailer = buffer_.data();
    const bool intact = LoadLeS32(trailer + 13) == headerChecksum_ && LoadLeS32(trailer + 17) == total_;
    std::memset(buffer_.data(), 0, buffer_.size());
    std::memset(head_, 0, sizeof head_);
    return intact ? Result::kOk : Result::kTampered;
}

}  // namespace orvekan
