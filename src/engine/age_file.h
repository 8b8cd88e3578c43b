// A whole age file, binary or armoured, between a source and a sink: the header, the file key
// and the payload in their order, with each failure told apart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/age_header.h"
#include "engine/age_keys.h"
#include "engine/age_recipients.h"
#include "engine/age_stream.h"

namespace orvekan {

enum class AgeForm {
    kAuto,       // binary when the input starts with the version line, armour otherwise
    kBinary,
    kArmoured,
};

struct AgeEncryption {
    std::vector<AgeRecipient> recipients;
    std::optional<std::string> passphrase;  // alone: a passphrase file has no other recipient
    int workFactor = kAgeScryptWorkFactor;
    bool armour = false;
};

// Encrypts all of `plain` into `out`. kNoRecipients when there is neither a recipient nor a
// passphrase, or both.
AgeStatus EncryptAge(AgeSource& plain, const AgeEncryption& encryption, const AgeSink& out,
                     const AgeStreamOptions& options);

// Decrypts `in` into `out`. Checks, in order: the armour (as it is read), the header, a stanza
// that opens (kNoMatch otherwise), the header's MAC, then the payload chunk by chunk.
AgeStatus DecryptAge(AgeSource& in, AgeForm form, const AgeIdentities& identities,
                     const AgeSink& out, const AgeStreamOptions& options);

// What can be known of an age file before opening it.
struct AgeFileFacts {
    bool armoured = false;
    AgeHeader header;
};
// Reads only the header (through the armour when there is one).
AgeStatus ReadAgeFacts(AgeSource& in, AgeForm form, AgeFileFacts& facts);

}  // namespace orvekan
