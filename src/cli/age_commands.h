// The age format in `orvek`: encryption with --age, decryption of age files, and the keys.
#pragma once

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"

namespace orvekan::cli {

// `orvek encrypt --age ...`, with the options already parsed.
int AgeEncryptCommand(const ParsedArguments& parsed);

// Decrypts the age files among a decrypt run's operands; `identityFiles` are the -i options.
// Returns the exit status of these files (kExitOk, kExitFailure or kExitWrongPassword).
int DecryptAgeFiles(const ParsedArguments& parsed, const std::vector<std::string>& inputs);

// True when `path` starts as an age file or armour does.
bool IsAgeInput(const std::string& path);

}  // namespace orvekan::cli
