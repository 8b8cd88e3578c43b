// What the decryption screen tells the person about an age file: each way a run can fail has
// its own words, naming the file, so that a wrong key is never taken for a forged file.
#pragma once

#include <optional>
#include <string>

#include "common/user_prompt.h"
#include "engine/age_status.h"

namespace orvekan {

// How an age run ended, beside the engine's status: the person's own keys could not be had.
enum class AgeKeyProblem {
    kNone,
    kNoIdentity,       // no identity is stored and the file asks for none of a passphrase
    kIdentityUnusable,  // the stored identity file cannot be read or parsed
};

struct AgeRunOutcome {
    AgeStatus status = AgeStatus::kOk;
    AgeKeyProblem keyProblem = AgeKeyProblem::kNone;
    bool byPassphrase = false;  // the file was opened with a passphrase, not an identity
};

// The message for `outcome` of `inputPath` into `outputPath`; none for a run without fault or
// one the person stopped. `identityPath` names the identity file when it is at fault.
std::optional<PromptMessage> AgeRunMessage(const AgeRunOutcome& outcome, const std::string& inputPath,
                                           const std::string& outputPath,
                                           const std::string& identityPath);

// The message for an age file whose header cannot even be read while it is prepared.
PromptMessage AgeProbeMessage(AgeStatus status, const std::string& inputPath);

}  // namespace orvekan
