// Age's X25519 keys: the identity (secret, "AGE-SECRET-KEY-1...") and its recipient (public,
// "age1..."), and the identity file that holds identities one a line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvekan {

using X25519Key = std::array<uint8_t, 32>;

struct AgeRecipient {
    X25519Key publicKey{};
    bool operator==(const AgeRecipient&) const = default;
};

class AgeIdentity {
public:
    // A fresh identity from the system's random source.
    static AgeIdentity Generate();
    static std::optional<AgeIdentity> FromSecret(const X25519Key& secret);
    const X25519Key& secret() const { return secret_; }
    const AgeRecipient& recipient() const { return recipient_; }

private:
    X25519Key secret_{};
    AgeRecipient recipient_{};
};

// "age1..." in lower case.
std::string EncodeAgeRecipient(const AgeRecipient& recipient);
// Accepts the lower- or upper-case spelling; nothing when the text is not an X25519 recipient.
std::optional<AgeRecipient> ParseAgeRecipient(std::string_view text);

// "AGE-SECRET-KEY-1..." in upper case, as age writes it.
std::string EncodeAgeIdentity(const AgeIdentity& identity);
std::optional<AgeIdentity> ParseAgeIdentity(std::string_view text);

// Results of reading an identity file.
enum class IdentityFileStatus {
    kOk,
    kEmpty,         // no identity in it
    kUnsupported,   // a line holds a key of a kind we do not build (post-quantum, plugin)
    kInvalid,       // a line is neither a comment nor an identity
};
struct IdentityFileContent {
    IdentityFileStatus status = IdentityFileStatus::kOk;
    std::vector<AgeIdentity> identities;
    size_t badLine = 0;  // 1-based, for kUnsupported and kInvalid
};
// Parses the text of an identity file: identities one a line, "#" comments and blank lines,
// LF or CR LF line ends.
IdentityFileContent ParseIdentityFile(std::string_view text);
// The text age-keygen writes: creation time, the recipient, the identity.
std::string FormatIdentityFile(const AgeIdentity& identity, std::string_view createdIso8601);

}  // namespace orvekan
