// What every subcommand that touches the program's data needs first: the program-wide paths and
// the settings, and for the pipelines the one-instance lock.
#pragma once

#include <string>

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

}  // namespace orvekan::cli
