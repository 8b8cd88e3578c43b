// What every subcommand that touches the program's data needs first: the program-wide paths and
// the settings, and for the pipelines the one-instance lock.
#pragma once

#include <optional>
#include <string>

#include "cli/arguments.h"
#include "engine/output_settling.h"
#include "engine/password.h"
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

// A decryption output that settling refused: says why (naming `input`) and returns true. False
// when `settled` has a path to write.
bool DecryptionOutputRefused(const SettledOutput& settled, const std::string& input);

// --delete-input: shreds `input` once its outputs are committed. A file with other names loses
// only this name (and the person is told). False, after a message that ends with `outputNote`
// (which says that the output exists), when the input stays.
bool RemoveInputAfterOutput(const std::string& input, const std::string& outputNote);

// The message for an input that could not be opened; one that is not a regular file (a folder,
// FIFO, socket or device) is named as such.
std::string CannotOpenMessage(const std::string& path);

// Reads a private password from the first line of `file`, or else from the terminal (one line
// of standard input when that is no terminal), and checks it. Returns -1 when `password` is
// valid, else the exit status to end with (after a message).
int ReadPrivatePassword(const std::optional<std::string>& file, PrivatePassword& password);

// Checks a public password given on the command line or taken from the address book. Returns
// -1 when it is one, else the exit status to end with (after a message).
int CheckPublicPassword(const std::string& text);

}  // namespace orvekan::cli
