// What the decryption screen tells the person about a run. The engine only reports how a run
// ended; its wording is the window's.
#pragma once

#include <optional>
#include <string>

#include "common/user_prompt.h"
#include "engine/pipelines.h"

namespace orvekan {

// The message for `run` of `inputPath` into `outputPath`; none when the run needs no word (a
// decryption without fault, or a file that was no container, which the probe reports).
// `elsewhere`, when not empty, is the recipient's public password of a container addressed to
// somebody else: a wrong password then says so, since no password of this person can open it.
std::optional<PromptMessage> DecryptionRunMessage(const DecryptionRun& run, const std::string& inputPath,
                                                  const std::string& outputPath,
                                                  const std::string& elsewhere = {});

}  // namespace orvekan
