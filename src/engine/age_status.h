// How reading or writing an age file ended. Each failure of the format has its own value, so
// that a caller can tell a wrong key from a damaged or forged file.
#pragma once

namespace orvekan {

enum class AgeStatus {
    kOk,
    kNoMatch,         // the header is sound, but no identity or passphrase opens a stanza
    kHeaderFailure,   // the header breaks the format
    kHmacFailure,     // a file key was found, but the header's MAC does not match: forged
    kPayloadFailure,  // the payload does not authenticate to its end (only verified bytes left)
    kArmourFailure,   // the text armour breaks its strict rules
    kReadFailed,      // the input could not be read
    kWriteFailed,     // the output could not be written
    kCannotOpen,      // the input cannot be opened
    kCannotCreate,    // the output cannot be created
    kNoRecipients,    // encryption without a recipient or passphrase
    kBadRecipient,    // a recipient key of low order: anyone could unwrap what is sent to it
    kKeyDerivation,   // scrypt could not run (it needs 256 MiB at the default work factor)
    kCancelled,       // the person stopped the run
    kInputChanged,    // the output is written, but the input changed while it was read: keep it
    kDiskFull,        // the disk or the quota is full; nothing was written
};

// A short English name for logs and tests ("header failure").
const char* AgeStatusName(AgeStatus status);

}  // namespace orvekan
