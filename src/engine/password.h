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

enum class PasswordProblem { kNone, kEmpty, kTooShort, kTooLong, kNotCp932 };

// A typed private password: UTF-8 in, exactly 8 CP932 bytes inside (half-width katakana count
// one byte each; text CP932 cannot hold is refused). The one check every front end uses.
class PrivatePassword {
public:
    static PrivatePassword FromTyped(const std::string& utf8);
    bool valid() const { return problem_ == PasswordProblem::kNone; }
    PasswordProblem problem() const { return problem_; }
    // The 8 CP932 bytes, for DerivePassword(0, ...); empty when not valid.
    const std::string& bytes() const { return bytes_; }
    // The public password this private one derives; empty when not valid.
    std::string PublicPassword() const;
    // True when the password is valid and derives exactly `publicPassword`.
    bool Matches(std::string_view publicPassword) const;

private:
    PasswordProblem problem_ = PasswordProblem::kEmpty;
    std::string bytes_;
};

// A public password as given by a person or a file: 8 characters a derived password can hold
// ("0" .. "z").
bool IsPublicPasswordText(std::string_view text);

// The prime table of the derivation: the 256 consecutive primes from 12391 to 14797.
const uint16_t* DerivationPrimes();

}  // namespace orvekan
