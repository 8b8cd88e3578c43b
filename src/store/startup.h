// Start-up of a run: the program-wide paths, the first-start set-up.
#pragma once

#include <string>

#include "store/settings_file.h"

namespace orvekan {

constexpr int kInitPathsOk = 0;
constexpr int kInitPathsFailed = -1;  // `ProgramDir` cannot be made, or the own-password store
                                      // exists but cannot be read; nothing may be written
constexpr int kInitPathsFirstStart = -2;

// Sets `ProgramDir`, `SettingsPath`, `IdentText` and `OwnPublicPassword` in `State()`.
// 0 when an own public password is stored; -2 on a first start (`SetupPending` := 1); -1 when
// the paths cannot be prepared (`error` says why; the run should end without saving).
int InitPaths(std::string* error = nullptr);

constexpr int kFirstStartOk = 0;
constexpr int kFirstStartNoSettings = -1;  // the default settings file cannot be written
constexpr int kFirstStartNoPassword = -3;  // `OwnPublicPassword` cannot be stored

// After the set-up dialog confirmed `OwnPublicPassword`: stores it, writes the default settings
// file and makes the subdirectories "crypt", "temp" and "mail" of `ProgramDir`. A subdirectory
// that exists already or cannot be made is left as it is (the directory settings let the user
// pick others, and the screens report a folder they cannot write to). `error` tells why the
// password (as a file that cannot be written) or the settings file were not stored.
int CompleteFirstStart(SettingsError* error = nullptr);

}  // namespace orvekan
