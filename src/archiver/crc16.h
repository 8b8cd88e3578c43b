// CRC-16 of LHA archives (reflected polynomial 0xA001, initial value 0, no final xor). The same
// sum guards the file data and, in levels 2 and 3, the header itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvekan {

uint16_t Crc16Update(uint16_t crc, const uint8_t* data, size_t n);
inline uint16_t Crc16(const uint8_t* data, size_t n) { return Crc16Update(0, data, n); }

}  // namespace orvekan
