#include "store/settings_file.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/file_io.h"
#include "store/atomic_file.h"
#include "store/line_reader.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

constexpr std::string_view kDefaultFontName = "ＭＳ ゴシック";
constexpr std::string_view kDefaultFontSize = "10";
// Our own lines are short; the bound keeps a damaged file from eating memory. A longer line in
// the file keeps its first 64 KiB; a longer value is refused on save.
constexpr size_t kMaxSettingsLine = 64 * 1024;

enum class Target { Home, EncryptDirs, DecryptDirs, MailDir, Value };

struct KeyRule {
    std::string_view key;  // UTF-8; matched in its CP932 form
    Target target;
    std::string Settings::*value;
};

// The keys in the order every line is tested against them. The order matters: a key found in a
// line shortens the line for the keys after it.
constexpr KeyRule kKeyRules[] = {
    {"Directory0=", Target::Home, nullptr},
    {"Directory1=", Target::EncryptDirs, nullptr},
    {"Directory2=", Target::DecryptDirs, nullptr},
    {"Directory3=", Target::MailDir, nullptr},
    {"Check1=", Target::Value, &Settings::check1},
    {"Check2=", Target::Value, &Settings::check2},
    {"Check3=", Target::Value, &Settings::check3},
    {"Check4=", Target::Value, &Settings::check4},
    {"Check5=", Target::Value, &Settings::check5},
    {"Check6=", Target::Value, &Settings::check6},
    {"Check7=", Target::Value, &Settings::check7},
    {"Check8=", Target::Value, &Settings::check8},
    {"Check9=", Target::Value, &Settings::check9},
    {"Check10=", Target::Value, &Settings::check10},
    {"発信者=", Target::Value, &Settings::senderName},
    {"宛先=", Target::Value, &Settings::recipientName},
    {"Password=", Target::Value, &Settings::recipientPublicPassword},
    {"SendAddr=", Target::Value, &Settings::recipientMailAddress},
    {"SignPass=", Target::Value, &Settings::signPublicPassword},
    {"FontName=", Target::Value, &Settings::fontName},
    {"FontSize=", Target::Value, &Settings::fontSize},
    {"MailSize=", Target::Value, &Settings::mailSize},
    {"MailPosi=", Target::Value, &Settings::mailPosi},
    {"MailSend=", Target::Value, &Settings::mailSend},
};

// A directory value as held in memory: with exactly one trailing "/", however many it had (a
// save writes it without one, so "/srv//" read as "/srv//" would change at every save).
// An empty value leaves the variables as they were.
void SetDirectory(const std::string& value, std::string& a, std::string* b) {
    if (value.empty()) return;
    std::string dir = value;
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    dir += '/';
    a = dir;
    if (b) *b = dir;
}

void ApplyValue(const KeyRule& rule, const std::string& value, const std::string& programDir,
                Settings& s) {
    switch (rule.target) {
        case Target::Home:
            // The home directory follows the program wherever the file says it was.
            s.homeDir = programDir;
            return;
        case Target::EncryptDirs:
            SetDirectory(value, s.encryptDir, &s.encryptDirDefault);
            return;
        case Target::DecryptDirs:
            SetDirectory(value, s.decryptDir, &s.decryptDirDefault);
            return;
        case Target::MailDir:
            SetDirectory(value, s.mailDir, nullptr);
            return;
        case Target::Value:
            s.*rule.value = value;
            return;
    }
}

// The keys in their CP932 form, in the order of kKeyRules; none when no CP932 converter exists.
std::optional<std::vector<std::string>> KeyBytes() {
    std::vector<std::string> keys;
    for (const KeyRule& rule : kKeyRules) {
        auto key = Utf8ToCp932(rule.key);
        if (!key) return std::nullopt;
        keys.push_back(std::move(*key));
    }
    return keys;
}

// One CP932 line as the loader reads it: every key, in order, is looked for anywhere in what
// is left of the line; a key found takes the line without its first key-length bytes as its
// value, and that shortened line is what the later keys are tested on.
template <typename OnValue>
void ScanLine(std::string line, const std::vector<std::string>& keys, OnValue onValue) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (line.find(keys[i]) == std::string::npos) continue;
        line.erase(0, keys[i].size());
        onValue(i, line);
    }
}

SettingsError FileError(std::string system) {
    SettingsError error;
    error.cause = SettingsError::Cause::kFile;
    error.system = std::move(system);
    return error;
}

// Collects the lines of a file to write, each checked and converted to CP932. A value that
// cannot be converted is written as the file held it when it is still what was loaded from
// bytes that are not CP932 (`undecoded`, by key).
class LineWriter {
public:
    explicit LineWriter(const std::map<std::string, std::string>* undecoded = nullptr)
        : undecoded_(undecoded) {
        if (auto keys = KeyBytes()) keys_ = std::move(*keys);
        else error_.cause = SettingsError::Cause::kNoConverter;
    }

    // Adds a line; `key` is the one an error reports.
    void Add(std::string_view key, std::string_view value, bool withoutTrailingSlash = false) {
        if (error_.cause != SettingsError::Cause::kNone) return;
        std::string line = std::string(key) + std::string(value);
        if (withoutTrailingSlash && !line.empty() && line.back() == '/') line.pop_back();
        // A line end inside a value would split it into lines of its own at the next load.
        if (line.find_first_of("\r\n") != std::string::npos) {
            Refuse(key, SettingsError::ValueProblem::kLineEnd);
            return;
        }
        auto cp932 = Utf8ToCp932(line);
        if (!cp932) cp932 = AsLoaded(key, line, withoutTrailingSlash);
        if (!cp932) {
            if (Cp932Available()) Refuse(key, SettingsError::ValueProblem::kNotStorable);
            else error_.cause = SettingsError::Cause::kNoConverter;
            return;
        }
        // Longer lines would come back cut at the next load.
        if (cp932->size() > kMaxSettingsLine) {
            Refuse(key, SettingsError::ValueProblem::kTooLong);
            return;
        }
        // The loader finds a key anywhere in a line, so a value holding another key's text
        // (or cut by the shortening inside a double-byte character) would come back as
        // something else, here and in every other program that reads this file.
        if (std::string other = KeyThatMisreads(key, *cp932); !other.empty()) {
            Refuse(key, SettingsError::ValueProblem::kHoldsKey);
            error_.otherKey = other;
            return;
        }
        bytes_ += *cp932;
        bytes_ += "\r\n";
    }
    // A line of fixed text: a section line, or a key with its value.
    void Add(std::string_view fixedLine) {
        const size_t equals = fixedLine.find('=');
        if (equals == std::string_view::npos) return Add(fixedLine, {});
        Add(fixedLine.substr(0, equals + 1), fixedLine.substr(equals + 1));
    }

    // Writes the file in one piece; -1 when a line was refused or the file cannot be written.
    int Commit(const std::string& path, SettingsError* error) const {
        if (error_.cause != SettingsError::Cause::kNone) {
            if (error) *error = error_;
            return kSettingsCannotOpen;
        }
        // Never a file relative to wherever the process happens to run.
        if (path.empty() || path.front() != '/') {
            if (error) *error = FileError("the settings path is not set");
            return kSettingsCannotOpen;
        }
        std::string system;
        if (!ReplaceFile(path, bytes_, 0600, &system)) {
            if (error) *error = FileError(system);
            return kSettingsCannotOpen;
        }
        return kSettingsOk;
    }

private:
    void Refuse(std::string_view key, SettingsError::ValueProblem problem) {
        error_.cause = SettingsError::Cause::kValue;
        error_.key = std::string(key);
        error_.problem = problem;
    }

    // The line as the file held it, when `line` is the value loaded for `key` from bytes that
    // are not CP932, unchanged since. A directory is written without the trailing "/"s it was
    // read with ("/" is never the second byte of a CP932 character).
    std::optional<std::string> AsLoaded(std::string_view key, const std::string& line,
                                        bool withoutTrailingSlash) const {
        if (!undecoded_) return std::nullopt;
        const auto found = undecoded_->find(std::string(key));
        if (found == undecoded_->end()) return std::nullopt;
        auto keyBytes = Utf8ToCp932(key);
        if (!keyBytes) return std::nullopt;
        std::string bytes = *keyBytes + found->second;
        if (withoutTrailingSlash) {
            while (bytes.size() > keyBytes->size() && bytes.back() == '/') bytes.pop_back();
        }
        if (Cp932ToUtf8Lossy(bytes) != line) return std::nullopt;
        return bytes;
    }

    // Empty when the CP932 `line`, which begins with `key`, reads back as `key` alone with the
    // rest of the line as its value (a section line such as "[Param]" as no key at all);
    // otherwise the first other key found in it.
    std::string KeyThatMisreads(std::string_view key, const std::string& line) const {
        std::string misread;
        ScanLine(line, keys_, [&](size_t i, const std::string&) {
            if (misread.empty() && kKeyRules[i].key != key) misread = std::string(kKeyRules[i].key);
        });
        return misread;
    }

    const std::map<std::string, std::string>* undecoded_;
    std::vector<std::string> keys_;
    std::string bytes_;
    SettingsError error_;
};

// "Directory0=" names the program directory without its trailing "/".
std::string WithoutTrailingSlash(const std::string& dir) {
    if (!dir.empty() && dir.back() == '/') return dir.substr(0, dir.size() - 1);
    return dir;
}

SettingsLocation ProgramLocation() {
    const StartupState& s = State().startup;
    return {s.settingsPath, s.programDir};
}

}  // namespace

int WriteDefaultSettings(const SettingsLocation& where, SettingsError* error) {
    const std::string& dir = where.programDir;
    LineWriter w;
    w.Add("[Directory]");
    w.Add("Directory0=", WithoutTrailingSlash(dir));
    w.Add("Directory1=", dir + "crypt");
    w.Add("Directory2=", dir + "temp");
    w.Add("Directory3=", dir + "mail");
    w.Add("[Param]");
    w.Add("Check1=False");
    w.Add("Check2=False");
    w.Add("Check3=False");
    w.Add("Check4=True");
    w.Add("Check5=False");
    w.Add("Check6=False");
    w.Add("Check7=False");
    w.Add("Check8=False");
    w.Add("発信者=");
    w.Add("Password=");
    w.Add("FontName=", kDefaultFontName);
    w.Add("FontSize=", kDefaultFontSize);
    return w.Commit(where.settingsPath, error);
}

int LoadSettings(const SettingsLocation& where, Settings& settings, SettingsError* error) {
    const auto keys = KeyBytes();
    if (!keys) {
        if (error) error->cause = SettingsError::Cause::kNoConverter;
        return kSettingsCannotOpen;
    }
    InFile in;
    if (!in.Open(where.settingsPath)) {
        if (error) *error = FileError(where.settingsPath + ": " + std::strerror(errno));
        return kSettingsCannotOpen;
    }
    // Loaded into a copy: a file that cannot be read to its end changes nothing.
    Settings loaded = settings;
    LineReader reader(in, kMaxSettingsLine);
    std::string line;
    for (;;) {
        LineReader::Status status = reader.Next(line);
        if (status == LineReader::Status::End) break;
        if (status == LineReader::Status::Failed) {
            if (error) *error = FileError(where.settingsPath + ": read error");
            return kSettingsReadFailed;
        }
        ScanLine(std::move(line), *keys, [&](size_t i, const std::string& bytes) {
            auto value = Cp932ToUtf8(bytes);
            // The last line of a key is the one that counts, for its bytes too.
            const std::string key(kKeyRules[i].key);
            if (value) loaded.undecodedValues.erase(key);
            else loaded.undecodedValues[key] = bytes;
            ApplyValue(kKeyRules[i], value ? *value : Cp932ToUtf8Lossy(bytes), where.programDir,
                       loaded);
        });
    }
    if (loaded.mailDir.empty()) loaded.mailDir = loaded.homeDir;
    loaded.settingsDirty = 0;
    settings = std::move(loaded);
    return kSettingsOk;
}

int SaveSettings(const SettingsLocation& where, const Settings& s, SettingsError* error) {
    if (s.settingsDirty != 1) return kSettingsOk;
    const bool keepFileSettings = IsYes(s.check3);
    LineWriter w(&s.undecodedValues);
    w.Add("[Directory]");
    w.Add("Directory0=", s.homeDir, true);
    w.Add("Directory1=", keepFileSettings ? s.encryptDir : s.encryptDirDefault, true);
    w.Add("Directory2=", IsYes(s.check7) ? s.decryptDir : s.decryptDirDefault, true);
    w.Add("Directory3=", s.mailDir, true);
    w.Add("[Param]");
    w.Add("Check1=", s.check1);
    w.Add("Check2=", s.check2);
    w.Add("Check3=", s.check3);
    if (keepFileSettings) {
        w.Add("Check4=", s.check4);
        w.Add("Check5=", s.check5);
    } else {
        w.Add("Check4=True");
        w.Add("Check5=False");
    }
    // The delete-after choices never outlive a run.
    w.Add("Check6=False");
    w.Add("Check7=", IsYes(s.check7) ? s.check7 : std::string(kNo));
    w.Add("Check8=False");
    if (keepFileSettings) {
        w.Add("Check9=", s.check9);
        w.Add("Check10=", s.check10);
    } else {
        w.Add("Check9=False");
        w.Add("Check10=False");
    }
    if (IsYes(s.check1)) w.Add("発信者=", s.senderName);
    if (IsYes(s.check2)) {
        w.Add("宛先=", s.recipientName);
        w.Add("Password=", s.recipientPublicPassword);
        w.Add("SendAddr=", s.recipientMailAddress);
    }
    if (IsYes(s.check1)) w.Add("SignPass=", s.signPublicPassword);
    w.Add("FontName=", s.fontName.empty() ? kDefaultFontName : std::string_view(s.fontName));
    w.Add("FontSize=", s.fontSize.empty() ? kDefaultFontSize : std::string_view(s.fontSize));
    w.Add("MailSize=", s.mailSize);
    w.Add("MailPosi=", s.mailPosi);
    if (!s.mailSend.empty()) w.Add("MailSend=", s.mailSend);
    return w.Commit(where.settingsPath, error);
}

int WriteDefaultSettings(SettingsError* error) {
    return WriteDefaultSettings(ProgramLocation(), error);
}

int LoadSettings(SettingsError* error) {
    return LoadSettings(ProgramLocation(), State().settings, error);
}

int SaveSettings(SettingsError* error) {
    return SaveSettings(ProgramLocation(), State().settings, error);
}

}  // namespace orvekan
