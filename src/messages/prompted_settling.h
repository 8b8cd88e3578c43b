// Settling an output and shredding a file with the person answering through a UserPrompt: the
// engine's routines of the same names, their questions worded by PromptedQuestions. These are
// the forms the command-line tool and the windows call.
#pragma once

#include <span>
#include <string>

#include "common/user_prompt.h"
#include "engine/output_settling.h"
#include "engine/run_outputs.h"
#include "engine/shredding.h"

namespace orvekan {

SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension, const std::string& inputPath,
                                     UserPrompt& prompt);
SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension,
                                     std::span<const std::string> inputPaths, UserPrompt& prompt,
                                     const RunOutputs* made = nullptr);
SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& inputPath, UserPrompt& prompt);
SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     std::span<const std::string> inputPaths, UserPrompt& prompt,
                                     const RunOutputs* made = nullptr);
SettledOutput SettleNamedOutput(const std::string& directory, const std::string& name,
                                std::span<const std::string> inputPaths, UserPrompt& prompt,
                                const RunOutputs* made = nullptr);

// The encryption screen's name for settling its output: `source` in `directory` with
// `extension` (".CRY" or ".TXT").
SettledOutput BuildOutputName(const std::string& directory, const std::string& source,
                              const std::string& extension, const std::string& inputPath, UserPrompt& prompt);
// The decryption screen's name for settling the output of the original name from a header;
// `renamed` tells whether a numbered name was accepted (RenameOnExtract).
SettledOutput ResolveOutputName(const std::string& directory, const std::string& originalName,
                                const std::string& inputPath, UserPrompt& prompt);

// ShredFile whose mode 1 asks through `prompt`; without a prompt mode 1 declines.
ShredResult ShredFile(int mode, const std::string& path, UserPrompt* prompt);
// The same, with the reason of a failure.
ShredOutcome ShredFileWithReason(int mode, const std::string& path, UserPrompt* prompt);

}  // namespace orvekan
