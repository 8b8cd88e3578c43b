#include "engine/password.h"

#include <array>
#include <cstdint>

namespace orvekan {
namespace {

std::array<uint16_t, 256> ComputePrimes() {
    std::array<uint16_t, 256> primes{};
    size_t count = 0;
    for (uint32_t candidate = 12391; count < primes.size(); ++candidate) {
        bool prime = candidate > 1;
        for (uint32_t d = 2; d * d <= candidate; ++d) {
            if (candidate % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) primes[count++] = static_cast<uint16_t>(candidate);
    }
    return primes;
}

}  // namespace

const uint16_t* DerivationPrimes() {
    static const std::array<uint16_t, 256> primes = ComputePrimes();
    return primes.data();
}

std::string DerivePassword(int mode, std::string_view password) {
    uint8_t s[kPasswordLength] = {};
    for (size_t i = 0; i < kPasswordLength && i < password.size(); ++i) {
        s[i] = static_cast<uint8_t>(password[i]);
    }
    const uint32_t v[8] = {s[2] * 151u, s[4] * 233u, s[1] * 191u, s[7] * 137u,
                           s[6] * 163u, s[0] * 241u, s[3] * 179u, s[5] * 211u};
    uint32_t h = 1;
    for (uint32_t vk : v) h = ((vk * h) % 65536u) % 32767u;

    const uint16_t* primes = DerivationPrimes();
    std::string out(kPasswordLength, '\0');
    for (size_t k = 0; k < kPasswordLength; ++k) {
        const uint32_t c = (v[k] ^ h) & 0xFF;
        const uint32_t x = (c * primes[c]) % 65536u;
        out[k] = static_cast<char>(mode == 0 ? x % 75 + 48 : x % 239 + 16);
    }
    return out;
}

}  // namespace orvekan
