// libFuzzer target: arbitrary bytes as a text armour, decoded in both modes. Must hold for every
// input: no crash or sanitizer report; header mode writes no file and never delivers more than
// it was given room for; file mode writes the container, or on failure leaves nothing behind;
// and where both succeed, header mode delivers the first bytes of what file mode wrote.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "engine/armour.h"
#include "fuzz_support.h"

using namespace orvekan_fuzz;

namespace {

// The room given in header mode: the first 256 container bytes, as the header reader asks.
constexpr size_t kHeaderRoom = 256;
// Bytes behind the room that header mode must leave alone.
constexpr size_t kGuard = 16;
constexpr uint8_t kGuardByte = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClearScratch();
    const std::string armour = ScratchDir() + "armour.txt";
    const std::string container = ScratchDir() + "container.cry";
    WriteBytes(armour, data, size);

    uint8_t buffer[kHeaderRoom + kGuard];
    std::memset(buffer, kGuardByte, sizeof buffer);
    size_t delivered = 0;
    const int headerStatus = orvekan::ReadArmour(armour, std::string(), orvekan::kArmourHeaderMode,
                                                 buffer, kHeaderRoom, &delivered);
    Check(Names(ScratchDir()) == std::set<std::string>{"armour.txt"}, "header mode wrote a file");
    Check(delivered <= kHeaderRoom, "header mode delivered more than its room");
    for (size_t i = kHeaderRoom; i < sizeof buffer; ++i) {
        Check(buffer[i] == kGuardByte, "header mode wrote behind its room");
    }

    const int fileStatus = orvekan::ReadArmour(armour, container, orvekan::kArmourFileMode);
    if (fileStatus != 0) {
        Check(Names(ScratchDir()) == std::set<std::string>{"armour.txt"},
              "a failed decoding left a file behind");
        return 0;
    }
    Check(Names(ScratchDir()) == std::set<std::string>{"armour.txt", "container.cry"},
          "file mode wrote another file");
    if (headerStatus == 0) {
        const std::string decoded = Slurp(container);
        Check(delivered <= decoded.size() &&
                  std::memcmp(buffer, decoded.data(), delivered) == 0,
              "header mode and file mode decode differently");
    }
    return 0;
}
