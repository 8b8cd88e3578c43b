// libFuzzer target for the -lh5-/-lh6-/-lh7- decoder alone, which sees far more inputs per
// second than the whole-archive target. Input: one byte choosing the method, three bytes of
// original size (18 bits used: at most 256 KiB), then the compressed stream. Must never crash, hang, or hand
// the sink more bytes than the stated size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archiver/lh_decoder.h"
#include "common/file_io.h"
#include "fuzz_support.h"

namespace {

class CountingSink : public orvekan::ByteSink {
public:
    bool Write(const uint8_t*, size_t n) override {
        total += n;
        return true;
    }
    uint64_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static const int kDicBits[] = {13, 15, 16};
    const int dicBits = kDicBits[data[0] % 3];
    const uint64_t original = data[1] | (data[2] << 8) | (static_cast<uint64_t>(data[3] & 3) << 16);
    const std::string stream = orvekan_fuzz::ScratchDir() + "stream";
    orvekan_fuzz::WriteBytes(stream, data + 4, size - 4);
    orvekan::InFile in;
    if (!in.Open(stream)) std::abort();
    CountingSink sink;
    uint16_t crc = 0;
    orvekan::LhaStatus st = orvekan::DecodeLhStream(in, size - 4, original, dicBits, sink, &crc);
    if (sink.total > original) std::abort();
    if (st.ok() && sink.total != original) std::abort();
    return 0;
}
