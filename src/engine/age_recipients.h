// The two recipient types this program builds: X25519 (a person's key pair) and scrypt (a
// passphrase). Wrapping puts the file key in a stanza; unwrapping finds it again with what the
// person holds, under every rule the format gives an identity.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/age_header.h"
#include "engine/age_keys.h"
#include "engine/age_status.h"

namespace orvekan {

// The work factor (log2 of scrypt's N) new passphrase files get, and the largest one accepted
// from a file: beyond it one attempt would take minutes and gigabytes.
constexpr int kAgeScryptWorkFactor = 18;
constexpr int kAgeScryptMaxWorkFactor = 22;

// What the person can open files with.
struct AgeIdentities {
    std::vector<AgeIdentity> keys;
    std::vector<std::string> passphrases;
};

// Nothing for a recipient of low order (the shared secret would be zero, known to everyone).
std::optional<AgeStanza> WrapForX25519(const AgeFileKey& fileKey, const AgeRecipient& recipient);
// Nothing when scrypt cannot run (out of memory).
std::optional<AgeStanza> WrapForPassphrase(const AgeFileKey& fileKey,
                                           const std::string& passphrase,
                                           int workFactor = kAgeScryptWorkFactor);

// Finds the file key in `stanzas`. kNoMatch when nothing opens; kHeaderFailure when a stanza of a
// type we hold an identity for is malformed, or a passphrase stanza is not alone.
AgeStatus UnwrapFileKey(const std::vector<AgeStanza>& stanzas, const AgeIdentities& identities,
                        AgeFileKey& fileKey);

// True when the header has a passphrase stanza (one must then be asked for).
bool HasPassphraseStanza(const std::vector<AgeStanza>& stanzas);

}  // namespace orvekan
