#include "engine/crypto_library.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>

namespace orvekan {

void InitCryptoLibrary() {
    // sodium_init is idempotent and thread-safe; it returns 1 when already done.
    if (sodium_init() < 0) {
        std::fputs("libsodium cannot start (no random source)\n", stderr);
        std::abort();
    }
}

void WipeSecret(std::string& secret) {
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace orvekan
