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
// The person's own age identity, in age's identity-file format (so `age -d -i` reads it too).
constexpr std::string_view kAgeIdentityFileName = "age-identity.txt";
// Correspondents' age recipients, by name, beside the address book (whose format stays fixed).
constexpr std::string_view kAgeRecipientsFileName = "addbook-age.csv";
// The working subdirectories made on a first start, in the order they are made.
constexpr std::string_view kWorkSubdirs[] = {"crypt", "temp", "mail"};

// The user's home folder: HOME, or where HOME is unset or not absolute (a service, a cron job,
// `env -i`), the one the password database names. Empty when neither has an absolute one.
std::string UserHomeFolder();

// The user's data folder $XDG_DATA_HOME/orvekan/ (default ~/.local/share/orvekan/, with the home
// folder from the password database when HOME is unset), with a trailing "/"; created with
// owner-only permissions when missing, and tightened to them when it was looser. A relative
// XDG_DATA_HOME is ignored, as the XDG rules say. Empty when the folder cannot be had or belongs
// to another user (then `error` says why).
std::string ResolveProgramDir(std::string* error = nullptr);

}  // namespace orvekan
