/*
 * Wraps and unwraps the 16-byte age file key for the X25519 and scrypt stanza types. Each wrap
 * derives a 32-byte wrap key, either from an X25519 exchange through HKDF or from a passphrase
 * through scrypt. It then seals the file key with ChaCha20-Poly1305 into a 32-byte stanza body.
 * UnwrapFileKey walks the stanzas in header order and tries each held identity or passphrase on
 * every stanza of a matching type. It stops at the first result that is not kNoMatch. The header
 * MAC is not checked here; ProbeAgeFile checks it afterwards with AgeHeaderMacMatches.
 */
#include "engine/age_recipients.h"

#include <sodium.h>

#include <cstring>

#include "engine/crypto_library.h"

namespace orvekan {
namespace {

constexpr std::string_view kX25519Type = "X25519";
constexpr std::string_view kScryptType = "scrypt";
constexpr std::string_view kX25519Info = "age-encryption.org/v1/X25519";
constexpr std::string_view kScryptSaltLabel = "age-encryption.org/v1/scrypt";
// 16 key bytes plus the 16-byte Poly1305 tag, 32 bytes in all: the only body length either stanza
// type accepts.
constexpr size_t kWrappedKeySize = sizeof(AgeFileKey) + crypto_aead_chacha20poly1305_ietf_ABYTES;

Bytes SealFileKey(const Key32& wrapKey, const AgeFileKey& fileKey) {
    Bytes body(kWrappedKeySize);
    // When wrapping, the all-zero nonce never meets the same wrap key twice. WrapForX25519 derives
    // the key from a fresh ephemeral share, and WrapForPassphrase from a fresh random salt.
    const uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] = {};
    crypto_aead_chacha20poly1305_ietf_encrypt(body.data(), nullptr, fileKey.data(),
                                              fileKey.size(), nullptr, 0, nullptr, nonce,
                                              wrapKey.data());
    return body;
}

// Fails on a wrong key or on a body whose tag does not verify; both callers treat that as no
// match.
bool OpenFileKey(const Key32& wrapKey, const Bytes& body, AgeFileKey& fileKey) {
    const uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] = {};
    return crypto_aead_chacha20poly1305_ietf_decrypt(fileKey.data(), nullptr, nullptr,
                                                     body.data(), body.size(), nullptr, 0,
                                                     nonce, wrapKey.data()) == 0;
}

Key32 X25519WrapKey(const X25519Key& shared, const X25519Key& share, const X25519Key& recipient) {
    // The salt binds the wrap key to both public halves: the 32-byte ephemeral share, followed by
    // the 32-byte recipient key.
    uint8_t salt[64];
    std::memcpy(salt, share.data(), 32);
    std::memcpy(salt + 32, recipient.data(), 32);
    return HkdfSha256(shared, salt, kX25519Info);
}

bool ScryptWrapKey(const std::string& passphrase, const Bytes& salt, int workFactor, Key32& key) {
    // The salt scrypt sees is the label followed by the stanza's 16 random bytes.
    std::string fullSalt(kScryptSaltLabel);
    fullSalt.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    // N is 2^workFactor, with r = 8 and p = 1. At the default of 18, N is 262144, and scrypt needs
    // about 128 * 8 * 262144 bytes, or 256 MiB.
    return crypto_pwhash_scryptsalsa208sha256_ll(
               reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size(),
               reinterpret_cast<const uint8_t*>(fullSalt.data()), fullSalt.size(),
               uint64_t{1} << workFactor, 8, 1, key.data(), key.size()) == 0;
}

// "^[1-9][0-9]*$", and not above the limit; anything else is malformed.
bool ParseWorkFactor(const std::string& text, int& workFactor) {
    // At most two digits with no leading zero: "18" gives 18, while "0", "05" and "123" fail, and
    // "23" fails the limit below.
    if (text.empty() || text.size() > 2 || text[0] < '1' || text[0] > '9') return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kAgeScryptMaxWorkFactor) return false;
    workFactor = value;
    return true;
}

// One X25519 stanza against one identity: kOk with the key, kNoMatch, or kHeaderFailure.
AgeStatus TryX25519(const AgeStanza& stanza, const AgeIdentity& identity, AgeFileKey& fileKey) {
    // An X25519 stanza carries exactly the type and the ephemeral share.
    if (stanza.args.size() != 2) return AgeStatus::kHeaderFailure;
    auto shareBytes = DecodeBase64Raw(stanza.args[1]);
    if (!shareBytes || shareBytes->size() != 32) return AgeStatus::kHeaderFailure;
    // Checked before any decryption, so that the body's length tells an attacker nothing.
    if (stanza.body.size() != kWrappedKeySize) return AgeStatus::kHeaderFailure;
    X25519Key share;
    std::copy(shareBytes->begin(), shareBytes->end(), share.begin());
    X25519Key shared;
    // libsodium refuses an all-zero result (a low-order share) itself.
    if (crypto_scalarmult(shared.data(), identity.secret().data(), share.data()) != 0) {
        // A share the exchange rejects counts as a malformed stanza, not as a key mismatch.
        return AgeStatus::kHeaderFailure;
    }
    Key32 wrapKey = X25519WrapKey(shared, share, identity.recipient().publicKey);
    sodium_memzero(shared.data(), shared.size());
    const bool opened = OpenFileKey(wrapKey, stanza.body, fileKey);
    sodium_memzero(wrapKey.data(), wrapKey.size());
    // A body that does not open means the stanza is for someone else, so the caller moves on to
    // the next identity.
    return opened ? AgeStatus::kOk : AgeStatus::kNoMatch;
}

AgeStatus TryScrypt(const AgeStanza& stanza, const std::vector<std::string>& passphrases,
                    AgeFileKey& fileKey) {
    if (stanza.args.size() != 3) return AgeStatus::kHeaderFailure;
    auto salt = DecodeBase64Raw(stanza.args[1]);
    if (!salt || salt->size() != 16) return AgeStatus::kHeaderFailure;
    int workFactor = 0;
    if (!ParseWorkFactor(stanza.args[2], workFactor)) return AgeStatus::kHeaderFailure;
    if (stanza.body.size() != kWrappedKeySize) return AgeStatus::kHeaderFailure;
    for (const std::string& passphrase : passphrases) {
        Key32 wrapKey;
        // A passphrase that scrypt cannot run with is skipped rather than reported.
        if (!ScryptWrapKey(passphrase, *salt, workFactor, wrapKey)) continue;
        const bool opened = OpenFileKey(wrapKey, stanza.body, fileKey);
        sodium_memzero(wrapKey.data(), wrapKey.size());
        if (opened) return AgeStatus::kOk;
    }
    return AgeStatus::kNoMatch;
}

}  // namespace

std::optional<AgeStanza> WrapForX25519(const AgeFileKey& fileKey,
                                        const AgeRecipient& recipient) {
    InitCryptoLibrary();
    // A fresh ephemeral key pair is made for each stanza; only its public share is written into
    // the stanza.
    const AgeIdentity ephemeral = AgeIdentity::Generate();
    const X25519Key& share = ephemeral.recipient().publicKey;
    X25519Key shared;
    // libsodium refuses a result of all zeros, which a recipient of low order gives.
    if (crypto_scalarmult(shared.data(), ephemeral.secret().data(), recipient.publicKey.data()) !=
        0) {
        return std::nullopt;
    }
    Key32 wrapKey = X25519WrapKey(shared, share, recipient.publicKey);
    AgeStanza stanza;
    stanza.args = {std::string(kX25519Type), EncodeBase64Raw(share.data(), share.size())};
    stanza.body = SealFileKey(wrapKey, fileKey);
    sodium_memzero(shared.data(), shared.size());
    sodium_memzero(wrapKey.data(), wrapKey.size());
    return stanza;
}

std::optional<AgeStanza> WrapForPassphrase(const AgeFileKey& fileKey,
                                           const std::string& passphrase, int workFactor) {
    InitCryptoLibrary();
    Bytes salt(16);
    randombytes_buf(salt.data(), salt.size());
    Key32 wrapKey{};
    AgeStanza stanza;
    // The arguments are formed before scrypt runs; if scrypt fails, they are dropped together with
    // the stanza.
    stanza.args = {std::string(kScryptType), EncodeBase64Raw(salt.data(), salt.size()),
                   std::to_string(workFactor)};
    if (!ScryptWrapKey(passphrase, salt, workFactor, wrapKey)) return std::nullopt;
    stanza.body = SealFileKey(wrapKey, fileKey);
    sodium_memzero(wrapKey.data(), wrapKey.size());
    return stanza;
}

bool HasPassphraseStanza(const std::vector<AgeStanza>& stanzas) {
    for (const AgeStanza& stanza : stanzas) {
        // type() reads args[0]. Stanzas from ReadAgeHeader always have one, because an empty
        // argument list fails there.
        if (stanza.type() == kScryptType) return true;
    }
    return false;
}

AgeStatus UnwrapFileKey(const std::vector<AgeStanza>& stanzas, const AgeIdentities& identities,
                        AgeFileKey& fileKey) {
    InitCryptoLibrary();
    // A passphrase file must have exactly one stanza: otherwise anyone holding another
    // recipient's key could have made it, and a passphrase promises who made it.
    if (HasPassphraseStanza(stanzas) && stanzas.size() != 1) return AgeStatus::kHeaderFailure;
    // Stanzas are tried in header order and identities in the order held. A malformed X25519
    // stanza ends the search with kHeaderFailure, even when a later stanza would open. With no
    // keys, the X25519 branch tries nothing.
    for (const AgeStanza& stanza : stanzas) {
        if (stanza.type() == kX25519Type) {
            for (const AgeIdentity& identity : identities.keys) {
                const AgeStatus status = TryX25519(stanza, identity, fileKey);
                if (status != AgeStatus::kNoMatch) return status;
            }
        } else if (stanza.type() == kScryptType && !identities.passphrases.empty()) {
            const AgeStatus status = TryScrypt(stanza, identities.passphrases, fileKey);
            if (status != AgeStatus::kNoMatch) return status;
        }
        // Stanzas of other types are for other tools: they stay in the header (and its MAC).
    }
    return AgeStatus::kNoMatch;
}

}  // namespace orvekan
