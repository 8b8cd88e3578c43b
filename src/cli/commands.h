// The subcommands of `orvek`. Each takes its arguments (behind the subcommand's name) and
// returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace orvekan::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitWrongPassword = 2;
constexpr int kExitTampered = 3;
constexpr int kExitUsage = 64;

using Args = std::vector<std::string>;

int PubpassCommand(const Args& args);
int EncryptCommand(const Args& args);
int DecryptCommand(const Args& args);
int ViewCommand(const Args& args);
int ShredCommand(const Args& args);
int DemoCommand(const Args& args);
int KeygenCommand(const Args& args);
int AgeRecipientCommand(const Args& args);

}  // namespace orvekan::cli
