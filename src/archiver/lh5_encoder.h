// The -lh5- compressor: LZSS over an 8 KiB window (hash chains, lazy matching), coded in static
// Huffman blocks that each carry their three tables (pre-tree, literal/length tree, position
// tree). Input is fed in pieces; memory stays the same whatever the input size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archiver/byte_sink.h"

namespace orvekan {

class Lh5Encoder {
public:
    explicit Lh5Encoder(ByteSink& sink);
    ~Lh5Encoder();
    Lh5Encoder(const Lh5Encoder&) = delete;
    Lh5Encoder& operator=(const Lh5Encoder&) = delete;

    // False once the sink has refused bytes; nothing more is produced after that.
    bool Write(const uint8_t* data, size_t n);
    // Codes what is left and pads the last byte with zero bits.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace orvekan
