// The decisions of the encryption screen apart from its widgets: the field checks of a run in
// their order and the messages its results turn into.
#pragma once

#include <optional>
#include <string>

#include "common/user_prompt.h"
#include "engine/container.h"
#include "engine/pipelines.h"
#include "engine/shredding.h"

namespace orvekan {

// The first field check a run fails, as the message to show; nullopt when the run may go on.
// In this order: no input, no output, no public password, a public password of fewer than 8
// bytes, a text no private password derives.
std::optional<PromptMessage> CheckEncryptionFields(const std::string& input,
                                                   const std::string& binaryOutput,
                                                   const std::string& textOutput,
                                                   const std::string& publicPassword);

// "署名が違うため、暗号化できません。": the signing dialog was left after too many wrong tries.
PromptMessage SignRefusedMessage();

// The message of a failed pipeline run for `input`.
PromptMessage EncryptionFailureMessage(EncryptStatus status, const std::string& input);

// Messages of choosing an input file or a batch entry that cannot be encrypted.
PromptMessage ContainerRefusedMessage(const std::string& path);
PromptMessage CannotOpenInputMessage(const std::string& path);
PromptMessage SameInputOutputMessage(const std::string& path);
// The header for `path` cannot be written: `check` names the field.
PromptMessage HeaderRefusedMessage(const HeaderCheck& check, const std::string& path);
// The input was to be deleted after its encryption but could not be shredded (`outcome` tells
// why).
PromptMessage InputNotShreddedMessage(const std::string& path, const ShredOutcome& outcome);

}  // namespace orvekan
