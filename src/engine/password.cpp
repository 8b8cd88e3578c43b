/*
 * Checks typed private passwords and derives, through one byte-mixing function, both the public
 * password shown for a private one and the wrap-key bytes made from a public one. FromTyped
 * converts the UTF-8 text to CP932 and keeps the bytes only when there are exactly 8 of them.
 * PublicPassword and Matches then run mode 0 over those bytes. DerivePassword reads a prime table
 * that is built once, on its first use.
 */
#include "engine/password.h"

#include <array>
#include <cstdint>

#include "common/cp932.h"

namespace orvekan {
namespace {

// Finds primes by trial division, counting up from 12391 until 256 are found; each one fits in 16
// bits.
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

// The characters of a derived public password: mode 0 yields x % 75 + 48.
constexpr char kPublicFirst = '0';
// Mode 0 output runs from 0 + 48 = 48 ('0') to 74 + 48 = 122 ('z'), so these bounds hold exactly
// what a derived password can contain.
constexpr char kPublicLast = 'z';

}  // namespace

PrivatePassword PrivatePassword::FromTyped(const std::string& utf8) {
    PrivatePassword password;
    // Empty input keeps the default kEmpty problem and no bytes.
    if (utf8.empty()) return password;
    auto cp932 = Utf8ToCp932(utf8);
    if (!cp932) {
        password.problem_ = PasswordProblem::kNotCp932;
    } else if (cp932->size() < kPasswordLength) {
        password.problem_ = PasswordProblem::kTooShort;
    } else if (cp932->size() > kPasswordLength) {
        password.problem_ = PasswordProblem::kTooLong;
    } else {
        password.problem_ = PasswordProblem::kNone;
        password.bytes_ = std::move(*cp932);
    }
    return password;
}

std::string PrivatePassword::PublicPassword() const { return valid() ? DerivePassword(0, bytes_) : std::string(); }

bool PrivatePassword::Matches(std::string_view publicPassword) const {
    return valid() && DerivePassword(0, bytes_) == publicPassword;
}

bool IsPublicPasswordText(std::string_view text) {
    if (text.size() != kPasswordLength) return false;
    for (char c : text) {
        if (c < kPublicFirst || c > kPublicLast) return false;
    }
    return true;
}

const uint16_t* DerivationPrimes() {
    // A function-local static is initialised once, even across threads, and the pointer stays
    // valid for the life of the program.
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
    // Each vk is at most 255 * 241 and h stays below 32767, so every product fits in 32 bits.
    for (uint32_t vk : v) h = ((vk * h) % 65536u) % 32767u;

    const uint16_t* primes = DerivationPrimes();
    std::string out(kPasswordLength, '\0');
    for (size_t k = 0; k < kPasswordLength; ++k) {
        // The low 8 bits give an index from 0 to 255, which always lies inside the 256-entry prime
        // table.
        const uint32_t c = (v[k] ^ h) & 0xFF;
        const uint32_t x = (c * primes[c]) % 65536u;
        // Mode 1 gives x % 239 + 16, which lies in 16..254.
        out[k] = static_cast<char>(mode == 0 ? x % 75 + 48 : x % 239 + 16);
    }
    return out;
}

}  // namespace orvekan
