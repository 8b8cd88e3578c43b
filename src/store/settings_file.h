// The settings file: its default content, loading it at start-up and saving it at the end.
//
// The file is CP932 text with CR LF line ends: "[Directory]", "Directory0=" .. "Directory3=",
// "[Param]", "Check1=" .. "Check10=", "発信者=", "宛先=", "Password=", "SendAddr=",
// "SignPass=", "FontName=", "FontSize=", "MailSize=", "MailPosi=", "MailSend=". It never holds
// a private password. Key matching works on the CP932 bytes ("発信者=" is 7 bytes there);
// values become UTF-8 in memory.
//
// Text that CP932 cannot hold (an emoji, "é", ...) is never dropped or replaced: a save or
// default write that meets it fails as a whole, reports the key, and leaves the old file alone.
// Bytes in the file that are not valid CP932 load as U+FFFD, one per bad byte, so the damage
// is visible on screen; the bytes themselves are kept, and a save writes such a value back as
// the file held it as long as nobody changed it. A changed value that still holds U+FFFD
// cannot be saved, as any other character CP932 cannot hold.
// Keys are found anywhere in a line, so a save also refuses a value that would read back as
// another key's (one holding "Check4=", say), reporting that key: what is saved loads back as
// it was saved. The front ends put a SettingsError into words (messages/store_messages.h).
#pragma once

#include <string>

#include "store/settings_values.h"

namespace orvekan {

// Results of the three operations.
constexpr int kSettingsOk = 0;
constexpr int kSettingsCannotOpen = -1;    // load: cannot be opened; save: cannot be written
constexpr int kSettingsReadFailed = -2;    // load: a read error part-way; nothing was changed

// Why the file was not read or written.
struct SettingsError {
    enum class Cause {
        kNone,
        kValue,        // the value of `key` cannot be stored: `problem`
        kNoConverter,  // the CP932 converter is missing
        kFile,         // the file cannot be read or written: `system` says what failed
    };
    enum class ValueProblem {
        kLineEnd,      // a line end would split it into lines of their own
        kNotStorable,  // a character CP932 cannot hold
        kTooLong,      // the line would come back cut at the next load
        kHoldsKey,     // it would read back as the key `otherKey`
    };
    Cause cause = Cause::kNone;
    std::string key;  // as the file spells it: "発信者="
    ValueProblem problem = ValueProblem::kNotStorable;
    std::string otherKey;
    std::string system;
};

// Where the file is and the program directory that `HomeDir` follows.
struct SettingsLocation {
    std::string settingsPath;
    std::string programDir;  // ends in "/"
};

// First start: writes the default file. 0, or -1 when it cannot be written (an old file stays
// as it was).
int WriteDefaultSettings(const SettingsLocation& where, SettingsError* error = nullptr);

// Loads the file into `settings`. 0 on success (`settingsDirty` cleared); -1 when the file
// cannot be opened and -2 when reading failed part-way, both with `settings` unchanged.
// A key missing from the file leaves its value as it was.
int LoadSettings(const SettingsLocation& where, Settings& settings, SettingsError* error = nullptr);

// Writes the file when `settingsDirty` is 1; 0 when nothing had to be written or the file was
// written, -1 when it could not be (the old file stays exactly as it was). `settingsDirty` is
// left as it is.
int SaveSettings(const SettingsLocation& where, const Settings& settings,
                 SettingsError* error = nullptr);

// The same three on the program-wide values (`SettingsPath`, `ProgramDir`, the settings).
int WriteDefaultSettings(SettingsError* error = nullptr);
int LoadSettings(SettingsError* error = nullptr);
int SaveSettings(SettingsError* error = nullptr);

}  // namespace orvekan
