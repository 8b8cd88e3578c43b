// The -lh5- compressor: LZSS over an 8 KiB window, parsed per block as the cheapest path under
// the block's own code lengths, coded in static Huffman blocks that each carry their three
// tables (pre-tree, literal/length tree, position tree). Input is fed in pieces and cut into
// segments of 1 MiB that are coded side by side on worker threads; the bytes do not depend on
// the number of threads, and memory stays bounded whatever the input size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archiver/byte_sink.h"

namespace orvekan {

class Lh5Encoder {
public:
    // `threads` 0 takes as many as the machine has (at most 4); 1 codes on the caller's thread.
    explicit Lh5Encoder(ByteSink& sink, unsigned threads = 0);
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
