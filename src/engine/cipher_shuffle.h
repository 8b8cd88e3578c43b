// The cipher's block work with byte shuffles (SSSE3), built in a translation unit of its own
// with that instruction set and called only when the processor has it.
#pragma once

#include <cstdint>

namespace orvekan::cipher_shuffle {

int32_t Encipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step);
int32_t Decipher(uint16_t n, uint8_t* buffer, uint16_t k1, uint16_t k2, uint16_t k3, uint16_t k4,
                 uint16_t step);

}  // namespace orvekan::cipher_shuffle
