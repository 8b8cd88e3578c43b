/*
 * Builds and parses age X25519 identities and recipients, and the identity files that hold them.
 * FromSecret derives the public recipient from the secret, and both Generate and ParseAgeIdentity
 * go through it. Keys are written as bech32 under two prefixes, the identity in upper case.
 * ParseIdentityFile turns a file of such lines into identities, or reports the first line it
 * cannot use. Local buffers holding secret bytes are wiped with sodium_memzero once the identity
 * holds its own copy.
 */
#include "engine/age_keys.h"

#include <sodium.h>

#include "engine/bech32.h"
#include "engine/crypto_library.h"

namespace orvekan {
namespace {

constexpr std::string_view kRecipientHrp = "age";
constexpr std::string_view kIdentityHrp = "age-secret-key-";

// ASCII-only upper-casing; other bytes pass through unchanged.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Drops a trailing CR, so CR LF files read like LF files, together with spaces and tabs at either
// end.
std::string_view Trim(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        char p = prefix[i];
        if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
        if (c != p) return false;
    }
    return true;
}

}  // namespace

AgeIdentity AgeIdentity::Generate() {
    InitCryptoLibrary();
    X25519Key secret;
    // Draws fresh random bytes until FromSecret accepts them; the buffer is wiped once the
    // identity holds its copy.
    for (;;) {
        randombytes_buf(secret.data(), secret.size());
        if (auto identity = FromSecret(secret)) {
            sodium_memzero(secret.data(), secret.size());
            return *identity;
        }
    }
}

std::optional<AgeIdentity> AgeIdentity::FromSecret(const X25519Key& secret) {
    InitCryptoLibrary();
    AgeIdentity identity;
    identity.secret_ = secret;
    // The recipient is computed here from the secret, so an identity made this way always carries
    // the public key of its own secret.
    if (crypto_scalarmult_base(identity.recipient_.publicKey.data(), secret.data()) != 0) {
        return std::nullopt;
    }
    return identity;
}

std::string EncodeAgeRecipient(const AgeRecipient& recipient) {
    return EncodeBech32(kRecipientHrp, {recipient.publicKey.begin(), recipient.publicKey.end()});
}

std::optional<AgeRecipient> ParseAgeRecipient(std::string_view text) {
    auto decoded = DecodeBech32(text);
    if (!decoded || decoded->hrp != kRecipientHrp || decoded->bytes.size() != 32) {
        return std::nullopt;
    }
    AgeRecipient recipient;
    std::copy(decoded->bytes.begin(), decoded->bytes.end(), recipient.publicKey.begin());
    return recipient;
}

std::string EncodeAgeIdentity(const AgeIdentity& identity) {
    // Upper-cases the whole bech32 string, prefix and data alike.
    return Upper(EncodeBech32(kIdentityHrp, {identity.secret().begin(), identity.secret().end()}));
}

std::optional<AgeIdentity> ParseAgeIdentity(std::string_view text) {
    auto decoded = DecodeBech32(text);
    if (!decoded || decoded->hrp != kIdentityHrp || decoded->bytes.size() != 32) {
        return std::nullopt;
    }
    X25519Key secret;
    std::copy(decoded->bytes.begin(), decoded->bytes.end(), secret.begin());
    sodium_memzero(decoded->bytes.data(), decoded->bytes.size());
    auto identity = AgeIdentity::FromSecret(secret);
    sodium_memzero(secret.data(), secret.size());
    return identity;
}

IdentityFileContent ParseIdentityFile(std::string_view text) {
    IdentityFileContent content;
    size_t lineNumber = 0;
    // A final line without LF is still read, and a trailing LF ends the loop without counting an
    // extra empty line. Example: "# k\n\nAGE-PLUGIN-X" skips two lines and sets badLine to 3 with
    // kUnsupported.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (auto identity = ParseAgeIdentity(line)) {
            content.identities.push_back(*identity);
            continue;
        }
        // The first unusable line ends the parse.
        content.badLine = lineNumber;
        // Post-quantum and plugin identities are valid age identities that this program
        // cannot use: say so rather than calling the file broken.
        content.status = StartsWithNoCase(line, "AGE-SECRET-KEY-PQ-") ||
                                 StartsWithNoCase(line, "AGE-PLUGIN-")
                             ? IdentityFileStatus::kUnsupported
                             : IdentityFileStatus::kInvalid;
        // Identities found before the bad line are dropped, so the caller gets every identity in
        // the file or none.
        content.identities.clear();
        return content;
    }
    // A file holding only comments and blank lines, or no text at all, is kEmpty.
    if (content.identities.empty()) content.status = IdentityFileStatus::kEmpty;
    return content;
}

std::string FormatIdentityFile(const AgeIdentity& identity, std::string_view createdIso8601) {
    std::string text = "# created: ";
    // The timestamp is inserted as given; its form is not checked.
    text += createdIso8601;
    text += "\n# public key: ";
    text += EncodeAgeRecipient(identity.recipient());
    text += "\n";
    text += EncodeAgeIdentity(identity);
    text += "\n";
    return text;
}

}  // namespace orvekan
