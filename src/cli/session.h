// What every subcommand that touches the program's data needs first: the program-wide paths and
// the settings, and for the pipelines the one-instance lock.
#pragma once

#include <optional>
#include <string>

#include "cli/arguments.h"
#include "engine/pipelines.h"
#include "store/instance_lock.h"

namespace orvekan::cli {

class Session {
public:
    // Fixes the paths and loads the settings; false (after a message) when the data folder
    // cannot be used.
    bool Open();
    // Takes the one-instance lock; false (after a message) when another instance runs.
    bool Lock();

    const PipelineContext& context() const { return context_; }
    std::string homeDir() const;
    std::string encryptDir() const;  // "" when none is set: the current directory
    std::string decryptDir() const;
    std::string ownPublicPassword() const;

private:
    PipelineContext context_;
    InstanceLock lock_;
};

void PrintError(const std::string& text);

// Handles --help and usage errors of a subcommand. Returns the exit status to end with, or -1
// when the subcommand should go on. `needOperands`: the message when no operand was given
// (empty: operands are optional).
int HelpOrUsageError(const ParsedArguments& parsed, const char* usage,
                     const std::string& needOperands);

// The output folder with a trailing "/": the option's value, else the configured folder, else
// the current directory. Empty (after a message) when none can be had.
std::string OutputDirectory(const std::optional<std::string>& option, const std::string& configured);

}  // namespace orvekan::cli
