/*
 * Encrypts and decrypts age files, binary or armoured. FormProbe looks at the input's first bytes
 * to choose the form, serves them again through an AgePrefixedSource, and puts an AgeArmourReader
 * on top when the input is armoured. EncryptAge draws a random file key, wraps it for a passphrase
 * or for X25519 recipients, writes the header and then the sealed payload into the sink.
 * DecryptAge reads the header, unwraps the file key, checks the header MAC and then opens the
 * payload from the same source.
 */
#include "engine/age_file.h"

#include <sodium.h>

#include "engine/age_armour.h"
#include "engine/crypto_library.h"

namespace orvekan {
namespace {

// Decides the form from the input's first bytes, which are then served again before the rest.
class FormProbe {
public:
    FormProbe(AgeSource& in, AgeForm form) {
        if (form == AgeForm::kAuto) {
            // Input shorter than the magic leaves got_ below its size, so it cannot match and is
            // taken as armour, which the armour reader then judges. With an explicit form nothing
            // is read here and the prefix stays empty.
            got_ = ReadFull(in, start_, kAgeMagic.size());
            const std::string_view start(reinterpret_cast<const char*>(start_), got_);
            form = start == kAgeMagic ? AgeForm::kBinary : AgeForm::kArmoured;
        }
        prefixed_.emplace(std::string_view(reinterpret_cast<const char*>(start_), got_), in);
        armoured_ = form == AgeForm::kArmoured;
        if (armoured_) armour_.emplace(*prefixed_);
    }
    // The returned source lives inside the probe, so it must not be used once the probe is gone.
    AgeSource& source() { return armoured_ ? static_cast<AgeSource&>(*armour_) : *prefixed_; }
    bool armoured() const { return armoured_; }

private:
    uint8_t start_[32] = {};
    size_t got_ = 0;
    bool armoured_ = false;
    std::optional<AgePrefixedSource> prefixed_;
    std::optional<AgeArmourReader> armour_;
};

}  // namespace

AgeStatus EncryptAge(AgeSource& plain, const AgeEncryption& encryption, const AgeSink& out,
                     const AgeStreamOptions& options) {
    InitCryptoLibrary();
    // Exactly one kind of key is allowed: recipients with a passphrase, or neither (empty list and
    // no passphrase, true == true), both give kNoRecipients.
    if (encryption.recipients.empty() == !encryption.passphrase.has_value()) {
        return AgeStatus::kNoRecipients;
    }
    AgeFileKey fileKey;
    randombytes_buf(fileKey.data(), fileKey.size());
    std::vector<AgeStanza> stanzas;
    if (encryption.passphrase) {
        auto stanza = WrapForPassphrase(fileKey, *encryption.passphrase, encryption.workFactor);
        if (!stanza) {
            sodium_memzero(fileKey.data(), fileKey.size());
            return AgeStatus::kKeyDerivation;
        }
        stanzas.push_back(std::move(*stanza));
    }
    for (const AgeRecipient& recipient : encryption.recipients) {
        auto stanza = WrapForX25519(fileKey, recipient);
        if (!stanza) {
            sodium_memzero(fileKey.data(), fileKey.size());
            return AgeStatus::kBadRecipient;
        }
        stanzas.push_back(std::move(*stanza));
    }
    const std::string header = FormatAgeHeader(stanzas, fileKey);
    std::optional<AgeArmourWriter> armour;
    if (encryption.armour) armour.emplace(out);
    // This sink captures the armour writer, which stays alive until the end of this function.
    const AgeSink sink = armour ? armour->AsSink() : out;
    AgeStatus status = AgeStatus::kOk;
    if (!sink(reinterpret_cast<const uint8_t*>(header.data()), header.size())) {
        status = AgeStatus::kWriteFailed;
    } else {
        status = SealAgePayload(plain, fileKey, sink, options);
    }
    // The end line is written only after a successful run.
    if (status == AgeStatus::kOk && armour && !armour->Finish()) status = AgeStatus::kWriteFailed;
    sodium_memzero(fileKey.data(), fileKey.size());
    return status;
}

AgeStatus ReadAgeFacts(AgeSource& in, AgeForm form, AgeFileFacts& facts) {
    FormProbe probe(in, form);
    facts.armoured = probe.armoured();
    return ReadAgeHeader(probe.source(), facts.header);
}

AgeStatus DecryptAge(AgeSource& in, AgeForm form, const AgeIdentities& identities,
                     const AgeSink& out, const AgeStreamOptions& options) {
    FormProbe probe(in, form);
    AgeHeader header;
    AgeStatus status = ReadAgeHeader(probe.source(), header);
    if (status != AgeStatus::kOk) return status;
    AgeFileKey fileKey;
    status = UnwrapFileKey(header.stanzas, identities, fileKey);
    if (status != AgeStatus::kOk) return status;
    // The MAC is checked before any payload byte reaches `out`, so an altered header releases no
    // plaintext.
    if (!AgeHeaderMacMatches(header, fileKey)) {
        sodium_memzero(fileKey.data(), fileKey.size());
        return AgeStatus::kHmacFailure;
    }
    // Reading continues from the same source, just after the header.
    status = OpenAgePayload(probe.source(), fileKey, out, options);
    sodium_memzero(fileKey.data(), fileKey.size());
    return status;
}

}  // namespace orvekan
