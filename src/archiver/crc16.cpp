#include "archiver/crc16.h"

#include <array>

namespace orvekan {
namespace {

// Four tables let the loop take four bytes per step; the data CRC runs over every byte we pack
// or unpack, so it matters next to the codec.
struct Crc16Tables {
    std::array<std::array<uint16_t, 256>, 4> t{};
    constexpr Crc16Tables() {
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i);
            for (int k = 0; k < 8; ++k) c = static_cast<uint16_t>((c & 1) ? (c >> 1) ^ 0xA001 : c >> 1);
            t[0][i] = c;
        }
        for (unsigned i = 0; i < 256; ++i) {
            for (int k = 1; k < 4; ++k) {
                uint16_t prev = t[k - 1][i];
                t[k][i] = static_cast<uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
            }
        }
    }
};

constexpr Crc16Tables kTables;

}  // namespace

uint16_t Crc16Update(uint16_t crc, const uint8_t* p, size_t n) {
    const auto& t = kTables.t;
    while (n >= 4) {
        uint32_t x = crc ^ (static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8));
        crc = static_cast<uint16_t>(t[3][x & 0xFF] ^ t[2][(x >> 8) & 0xFF] ^ t[1][p[2]] ^ t[0][p[3]]);
        p += 4;
        n -= 4;
    }
    while (n--) crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF]);
    return crc;
}


}  // namespace orvekan
