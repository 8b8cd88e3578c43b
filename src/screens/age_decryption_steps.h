// The decryption screen's steps for age files, beside those for containers: an age file is
// told by its first line, shows what its header says, takes the file's name without ".age" as
// the output, and opens with the person's identity or, when it was sealed with a passphrase,
// with the passphrase the screen asks for. A batch may mix both kinds of file.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/age_pipelines.h"
#include "screens/decryption_steps.h"

namespace orvekan {

// Whether `path` is an age file (binary or armour), from its first line.
bool IsAgeFile(const std::string& path);

// Whether the run of the screen needs the private password: false only when every file it
// would decrypt (the batch, or else `input`) is an age file.
bool RunNeedsPrivatePassword(const std::vector<std::string>& batch, const std::string& input);

// What the screen shows of an age file: its form in the title field, and in the recipient
// field how it is opened.
ContainerView AgeFileView(const AgeFileSummary& summary);

// Prepares an age file as `PrepareContainer` prepares a container: reads its header, shows it,
// and settles the output (the file's name without ".age") against `inputPaths` and `made`.
// Returns the output path shown, or empty after the message, with the screen cleared.
std::string PrepareAgeFile(std::span<const std::string> inputPaths, const DecryptionSetup& setup,
                           DecryptionState& state, DecryptionView& view, UserPrompt& prompt,
                           const RunOutputs* made = nullptr);

// How an age file's run ended: 0 for a decryption without fault, the number of
// DecryptStatus::kCancelled when the run was stopped, of kInputChanged when the output stays
// beside an input that changed, otherwise -1; and the first line of the message the run showed.
using AgeDecryptionDone = std::function<void(int status, const std::string& reason)>;

// Starts decrypting the prepared age file `input` into `output` through `runner`, asking `view`
// for a passphrase when the file was sealed with one; `done` follows once it has ended (at once
// when it could not start).
void RunAgeDecryption(const std::string& input, const std::string& output, DecryptionView& view,
                      UserPrompt& prompt, const WorkRunner& runner, const AgeDecryptionDone& done);

}  // namespace orvekan
