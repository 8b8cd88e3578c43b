// Decoder of the -lh5-, -lh6- and -lh7- methods (they differ only in window size and the
// number of position codes). Reads exactly the entry's compressed bytes from the archive,
// hands the decoded bytes to a sink and computes their CRC-16 on the way.
#pragma once

#include <cstdint>

#include "archiver/byte_sink.h"
#include "archiver/lha_status.h"

namespace orvekan {

class InFile;

// dicBits: 13 for -lh5-, 15 for -lh6-, 16 for -lh7-.
// Reads `compressedSize` bytes from `in` (at its current position) and writes `originalSize`
// decoded bytes to `out`. A stream that is malformed, needs more bytes than it has, or
// points before the start of the data is reported as BadData / Truncated.
LhaStatus DecodeLhStream(InFile& in, uint64_t compressedSize, uint64_t originalSize, int dicBits,
                         ByteSink& out, uint16_t* crc);

}  // namespace orvekan
