#include "engine/hkdf.h"

#include <sodium.h>

#include "engine/crypto_library.h"

namespace orvekan {
namespace {

// libsodium takes no null pointer, not even for no bytes; an empty span may have one.
const uint8_t* NonNull(std::span<const uint8_t> bytes) {
    static const uint8_t kNothing = 0;
    return bytes.empty() ? &kNothing : bytes.data();
}

}  // namespace

Key32 HkdfSha256(std::span<const uint8_t> ikm, std::span<const uint8_t> salt,
                 std::string_view info) {
    InitCryptoLibrary();
    // Extract: PRK = HMAC(salt, ikm); an empty salt counts as the hash length of zeros, which
    // HMAC's key padding gives by itself.
    Key32 prk;
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, NonNull(salt), salt.size());
    crypto_auth_hmacsha256_update(&state, NonNull(ikm), ikm.size());
    crypto_auth_hmacsha256_final(&state, prk.data());
    // Expand, first block only: T(1) = HMAC(PRK, info || 0x01).
    Key32 okm;
    const uint8_t counter = 1;
    crypto_auth_hmacsha256_init(&state, prk.data(), prk.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const uint8_t*>(info.data()),
                                  info.size());
    crypto_auth_hmacsha256_update(&state, &counter, 1);
    crypto_auth_hmacsha256_final(&state, okm.data());
    sodium_memzero(prk.data(), prk.size());
    sodium_memzero(&state, sizeof state);
    return okm;
}

Key32 HmacSha256(const Key32& key, std::span<const uint8_t> message) {
    InitCryptoLibrary();
    Key32 mac;
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, NonNull(message), message.size());
    crypto_auth_hmacsha256_final(&state, mac.data());
    sodium_memzero(&state, sizeof state);
    return mac;
}

}  // namespace orvekan
