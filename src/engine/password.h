// One-way derivation of public passwords from private ones, and of wrap keys from public ones.
#pragma once

#include <string>
#include <string_view>

namespace orvekan {

constexpr size_t kPasswordLength = 8;

// mode 0: private password -> public password (8 characters "0".."z").
// mode 1: public password -> 8 wrap-key bytes (16..254).
// Exactly 8 bytes of `password` are read; a shorter text is padded with zero bytes (callers
// refuse such passwords before they get here).
std::string DerivePassword(int mode, std::string_view password);

// The prime table of the derivation: the 256 consecutive primes from 12391 to 14797.
const uint16_t* DerivationPrimes();

}  // namespace orvekan
