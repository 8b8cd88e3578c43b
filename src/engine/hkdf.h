// HKDF-SHA-256 (extract, then expand) built on libsodium's HMAC-SHA-256.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvekan {

using Key32 = std::array<uint8_t, 32>;

// The first 32 bytes of output keying material: one HMAC block of the expansion.
Key32 HkdfSha256(std::span<const uint8_t> ikm, std::span<const uint8_t> salt,
                 std::string_view info);

// HMAC-SHA-256 of `message` under a 32-byte key.
Key32 HmacSha256(const Key32& key, std::span<const uint8_t> message);

}  // namespace orvekan
