// Where the program keeps its data: the user's data folder and the fixed names inside it.
#pragma once

#include <string>
#include <string_view>

namespace orvekan {

// Fixed names inside `ProgramDir`.
constexpr std::string_view kSettingsFileName = "orvekan.ini";
constexpr std::string_view kOwnPasswordFileName = "ownpass";
constexpr std::string_view kLockFileName = "orvekan.lock";
// The socket on which the running desktop program takes files from a second start.
constexpr std::string_view kHandoffSocketName = "orvekan.sock";
constexpr std::string_view kAddressBookFileName = "addbook.csv";
// The working subdirectories made on a first start, in the order they are made.
constexpr std::string_view kWorkSubdirs[] = {"crypt", "temp", "mail"};

// The user's data folder $XDG_DATA_HOME/orvekan/ (default ~/.local/share/orvekan/), with a
// trailing "/"; created with owner-only permissions when missing. A relative XDG_DATA_HOME is
// ignored, as the XDG rules say. Empty when the folder cannot be had (then `error` says why).
std::string ResolveProgramDir(std::string* error = nullptr);

}  // namespace orvekan
