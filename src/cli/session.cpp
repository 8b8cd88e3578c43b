/*
 * Holds the helpers the subcommands share: error printing, --help and usage handling, the output
 * folder, reading and checking passwords, and refusals after decryption. Session must be opened
 * before it is locked, because Open fills context_.programDir, which Lock and homeDir read. The
 * integer helpers return -1 to mean go on, and any other value is the exit status to end with.
 */
#include "cli/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "cli/commands.h"
#include "cli/terminal_prompt.h"
#include "common/cp932.h"
#include "common/file_io.h"
#include "common/file_name.h"
#include "common/interrupt_cleanup.h"
#include "engine/shredding.h"
#include "engine/work_files.h"
#include "messages/run_messages.h"
#include "messages/store_messages.h"
#include "store/program_state.h"
#include "store/settings_file.h"
#include "store/startup.h"

namespace orvekan::cli {

void PrintError(const std::string& text) {
    // Passing the text through TerminalText keeps its own line breaks while showing every segment
    // safely, since names from a received header may be in it.
    std::fprintf(stderr, "orvek: %s\n", TerminalText(text).c_str());
}

int HelpOrUsageError(const ParsedArguments& parsed, const char* usage,
                     const std::string& needOperands) {
    // --help wins even over a parse error or missing operands.
    if (parsed.Has("help")) {
        std::fputs(usage, stdout);
        return kExitOk;
    }
    // For example, with needOperands "名前を指定してください。" and no operands, that message is printed, then
    // the usage text on standard error, and kExitUsage is returned.
    if (!parsed.error.empty() || (!needOperands.empty() && parsed.operands.empty())) {
        PrintError(parsed.error.empty() ? needOperands : parsed.error);
        std::fputs(usage, stderr);
        return kExitUsage;
    }
    return -1;
}

std::string OutputDirectory(const std::optional<std::string>& option, const std::string& configured) {
    // An option given as "" also falls through to the configured folder and then the current
    // directory.
    std::string directory = option.value_or(configured);
    if (directory.empty()) {
        char cwd[4096];
        // getcwd fails when the path does not fit the 4096-byte buffer, and then the result is
        // empty.
        if (!getcwd(cwd, sizeof cwd)) {
            PrintError("現在のディレクトリーがわかりません。");
            return {};
        }
        directory = cwd;
    }
    // For example, a current directory of /tmp/work comes back as /tmp/work/.
    return WithTrailingSlash(directory);
}

std::string CannotOpenMessage(const std::string& path) {
    struct stat st {};
    // A path that stat cannot find gets the general message; only an existing path that is not a
    // regular file gets the specific one.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return "通常のファイルではありません (フォルダー、FIFO、デバイスなど)。\r\n'" + path + "'";
    }
    return "ファイルがオープンできません。\r\n'" + path + "'";
}

int ReadPrivatePassword(const std::optional<std::string>& file, PrivatePassword& password) {
    std::string typed;
    if (file) {
        switch (ReadPasswordFile(*file, typed)) {
            case PasswordFileStatus::kOk:
                break;
            case PasswordFileStatus::kCannotRead:
                PrintError("パスワードのファイルを読めません: " + *file);
                return kExitFailure;
            case PasswordFileStatus::kNotRegular:
                PrintError("パスワードのファイルが通常のファイルではありません (フォルダー、FIFO、デバイスなど): " + *file);
                return kExitFailure;
            case PasswordFileStatus::kTooLarge:
                PrintError("パスワードのファイルが大きすぎます (" + std::to_string(kMaxPasswordFileBytes / 1024) +
                           " KiB まで): " + *file);
                return kExitFailure;
        }
    } else if (!ReadPassword("非公開パスワード: ", typed)) {
        PrintError("パスワードを入力してください。");
        return kExitFailure;
    }
    // A password from a file and a typed one pass through the same checks in FromTyped.
    password = PrivatePassword::FromTyped(typed);
    switch (password.problem()) {
        case PasswordProblem::kNone:
            return -1;
        case PasswordProblem::kEmpty:
            PrintError("パスワードを入力してください。");
            break;
        case PasswordProblem::kTooShort:
        // Too short and too long share one message asking for eight characters.
        case PasswordProblem::kTooLong:
            PrintError("パスワードは８桁を入力してください。");
            break;
        case PasswordProblem::kNotCp932:
            PrintError("パスワードに、使えない文字が含まれています。");
            break;
    }
    // Every password problem ends with the usage status.
    return kExitUsage;
}

int CheckPublicPassword(const std::string& text) {
    // Empty text is checked first, so the message can name the options that supply the password.
    if (text.empty()) {
        PrintError("パスワードの入力がありません！ (--to または --to-name)");
        return kExitUsage;
    }
    if (!IsPublicPasswordText(text)) {
        PrintError("公開パスワードは、半角の「0」～「z」の８文字です: " + text);
        return kExitUsage;
    }
    return -1;
}

bool Session::Open() {
    // Every file format here stores CP932: without the converter nothing can be read or written.
    if (!Cp932Available()) {
        PrintError(std::string(kCp932Unavailable));
        return false;
    }
    std::string error;
    if (InitPaths(&error) == kInitPathsFailed) {
        PrintError("データフォルダーを使えません: " + error);
        return false;
    }
    // Lock and homeDir rely on this copy of the program folder.
    context_.programDir = State().startup.programDir;
    // Without a settings file (the desktop program's first start has not run) the defaults
    // apply: outputs go to the current directory. A file that is there but cannot be read is
    // not replaced by the defaults: its folders would silently go unused.
    SettingsError settingsError;
    // A failed load is tolerated only when the settings file does not exist.
    if (LoadSettings(&settingsError) != kSettingsOk && FileExists(State().startup.settingsPath)) {
        PrintError("設定ファイルを読み込めません: " + SettingsErrorText(settingsError));
        return false;
    }
    return true;
}

bool Session::Lock() {
    std::string error;
    switch (lock_.TryAcquire(context_.programDir, &error)) {
        case InstanceLock::Result::Acquired:
            // The sweep runs only while this instance holds the lock, so no other instance can be
            // using the work files it removes.
            InstallInterruptCleanup();
            SweepStaleWorkFiles(context_.programDir);
            return true;
        case InstanceLock::Result::Busy:
            PrintError(std::string(kInstanceBusyMessage));
            return false;
        case InstanceLock::Result::Failed:
            PrintError(error);
            return false;
    }
    // Reached only for a result outside the three handled above.
    return false;
}

std::string Session::homeDir() const {
    const std::string& home = State().settings.homeDir;
    // An empty home setting falls back to the program folder.
    return home.empty() ? context_.programDir : home;
}

std::string Session::encryptDir() const { return State().settings.encryptDir; }
std::string Session::decryptDir() const { return State().settings.decryptDir; }
std::string Session::ownPublicPassword() const { return State().startup.ownPublicPassword; }

bool DecryptionOutputRefused(const SettledOutput& settled, const std::string& input) {
    // The checks run in this order: same name as the input, a hidden name, then no output path at
    // all.
    if (settled.refusal == OutputRefusal::kSameAsInput) {
        PrintError("入出力のファイル名が同じです。復号化できません。\r\n'" + input + "'");
    } else if (settled.refusal == OutputRefusal::kHiddenName) {
        PrintError("隠しファイルの名前のため、復号化しませんでした。\r\n'" + input + "'");
    } else if (settled.path.empty()) {
        PrintError("出力ファイルの指定がありません！\r\n'" + input + "'");
    } else {
        return false;
    }
    return true;
}

bool RemoveInputAfterOutput(const std::string& input, const std::string& outputNote) {
    // Level 0 shreds without asking, as shred does under --yes.
    const ShredResult shred = ShredFile(0, input);
    if (shred == ShredResult::kShredded) return true;
    // Removing only this name of a file with several names still counts as done, with a notice.
    if (shred == ShredResult::kNameOnlyRemoved) {
        PrintError(NameOnlyRemovedMessage(input));
        return true;
    }
    PrintError("ファイルを裁断できません｡\r\n'" + input + "'\r\n" + outputNote);
    return false;
}

}  // namespace orvekan::cli
