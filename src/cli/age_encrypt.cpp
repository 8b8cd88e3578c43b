/*
 * Encrypts each operand into an age file, either to recipients or with a passphrase. Options that
 * only the container format carries are rejected first. Recipients are then gathered from the -r
 * texts and the --to-name entries of the recipient book, and a passphrase excludes them. The
 * passphrase is asked twice, after the output directory is resolved and before the session is
 * locked. One AgeEncryption is shared by every input. Each input is refused if it is already an
 * age file; otherwise its output "NAME.age" is settled against the operands and the run's outputs,
 * and it is encrypted with a progress bar.
 */
#include <cstdio>

#include "cli/age_commands.h"
#include "cli/progress_bar.h"
#include "cli/session.h"
#include "cli/terminal_prompt.h"
#include "common/display_text.h"
#include "common/file_name.h"
#include "engine/age_pipelines.h"
#include "engine/output_settling.h"
#include "engine/run_outputs.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "store/age_recipient_book.h"

namespace orvekan::cli {
namespace {

// Asks for a new passphrase twice on the terminal; false (after a message) when nothing was
// typed or the two differ.
bool AskNewPassphrase(std::string& passphrase) {
    std::string again;
    // An empty first entry counts as no passphrase. The confirmation only has to equal the first
    // entry.
    if (!ReadPassword("パスフレーズ: ", passphrase) || passphrase.empty()) {
        PrintError("パスフレーズがありません。");
        return false;
    }
    if (!ReadPassword("パスフレーズ (確認): ", again) || again != passphrase) {
        PrintError("パスフレーズが一致しません。");
        return false;
    }
    return true;
}

}  // namespace

int AgeEncryptCommand(const ParsedArguments& parsed) {
    // These checks run before the session is opened. Each one ends the run with kExitUsage.
    for (const char* option : {"title", "from", "sign", "compress"}) {
        if (parsed.Has(option)) {
            PrintError(std::string("--age では --") + option +
                       " は使えません。age 形式は文書タイトル・発信者・署名・圧縮を運びません。");
            return kExitUsage;
        }
    }
    // Only the two together are an error. With --binary alone or neither option, armour stays off
    // because it follows --text alone.
    if (parsed.Has("text") && parsed.Has("binary")) {
        PrintError("--age では --text と --binary のどちらか一方を指定してください。");
        return kExitUsage;
    }
    Session session;
    if (!session.Open()) return kExitFailure;

    AgeEncryption encryption;
    // Each -r value is parsed in order. The first one that is not a recipient ends the run with
    // kExitUsage, with its text escaped.
    for (const std::string& text : parsed.Values("to")) {
        auto recipient = ParseAgeRecipient(text);
        if (!recipient) {
            PrintError("age の受取人 (age1...) ではありません: " + TerminalSafe(text));
            return kExitUsage;
        }
        encryption.recipients.push_back(*recipient);
    }
    // A name with no entry in the recipient book is kExitFailure, not a usage error.
    for (const std::string& name : parsed.Values("to-name")) {
        AgeRecipientBook book;
        book.Load(AgeRecipientBookPath(session.homeDir()));
        auto recipient = book.Find(name);
        if (!recipient) {
            PrintError("'" + TerminalSafe(name) + "' には age の受取人が登録されていません。");
            return kExitFailure;
        }
        encryption.recipients.push_back(*ParseAgeRecipient(*recipient));
    }
    // Passphrase and recipients exclude each other, and having neither is a usage error.
    if (parsed.Has("passphrase")) {
        if (!encryption.recipients.empty()) {
            PrintError("--passphrase は受取人 (-r, --to-name) と一緒には使えません。");
            return kExitUsage;
        }
    } else if (encryption.recipients.empty()) {
        PrintError("受取人 (-r age1..., --to-name) か --passphrase を指定してください。");
        return kExitUsage;
    }
    encryption.armour = parsed.Has("text");

    const std::string directory = OutputDirectory(parsed.Value("out-dir"), session.encryptDir());
    if (directory.empty()) return kExitFailure;
    // A bad --out-dir has therefore already ended the run before any passphrase is asked.
    if (parsed.Has("passphrase")) {
        std::string passphrase;
        if (!AskNewPassphrase(passphrase)) return kExitFailure;
        encryption.passphrase = passphrase;
    }
    if (!session.Lock()) return kExitFailure;

    TerminalPrompt prompt(parsed.Has("yes"));
    // What this run has written: a later input of the same output name never replaces it.
    RunOutputs made;
    int exitStatus = kExitOk;
    for (const std::string& input : parsed.operands) {
        // An input that is already an age file is skipped with a failure, and the loop moves on.
        if (IsAgeInput(input)) {
            PrintError("age ファイルは暗号化できません。\r\n'" + input + "'");
            exitStatus = kExitFailure;
            continue;
        }
        // The output is the input's whole name with ".age": the receiver gets the name back by
        // taking ".age" away.
        const SettledOutput settled = SettleNamedOutput(
            directory, std::string(PathName(input)) + ".age", parsed.operands, prompt, &made);
        if (settled.refusal == OutputRefusal::kSameAsInput) {
            PrintError("入出力のファイルが同じです。暗号化できません。\r\n'" + input + "'");
            exitStatus = kExitFailure;
            continue;
        }
        // Any other settling outcome that leaves no path is reported as a missing output.
        if (settled.path.empty()) {
            PrintError("出力ファイルの指定がありません！\r\n'" + input + "'");
            exitStatus = kExitFailure;
            continue;
        }
        ProgressBar bar(input);
        AgeEncryptFileRequest request{input, settled.path, encryption};
        const RunOutputs::Before before = RunOutputs::Look(settled.path);
        const AgeStatus status = EncryptAgeFile(bar.Attach(session.context()), request);
        made.RecordIfMade(before);
        // On kInputChanged the output is kept and printed, but the run fails and --delete-input is
        // not applied.
        if (status == AgeStatus::kOk || status == AgeStatus::kInputChanged) {
            std::printf("%s\n", TerminalSafe(settled.path).c_str());
            if (status == AgeStatus::kInputChanged) {
                PrintError(std::string(kInputChangedText) + "\r\n'" + input + "'\r\n暗号化ファイルは作成済みです。");
                exitStatus = kExitFailure;
                continue;
            }
            if (parsed.Has("delete-input") && !RemoveInputAfterOutput(input, "暗号化ファイルは作成済みです。")) {
                exitStatus = kExitFailure;
            }
            continue;
        }
        exitStatus = kExitFailure;
        if (status == AgeStatus::kCannotOpen || status == AgeStatus::kReadFailed) {
            PrintError(CannotOpenMessage(input));
        } else if (status == AgeStatus::kBadRecipient) {
            PrintError("使えない受取人 (age1...) が含まれているため、暗号化できません。\r\n'" + input + "'");
            // The recipients are shared by every input, so the run ends here with kExitUsage
            // instead of trying the remaining inputs.
            return kExitUsage;
        } else if (status == AgeStatus::kDiskFull) {
            PrintError(std::string(kDiskFullText) + "\r\n'" + settled.path + "'");
        } else if (status == AgeStatus::kKeyDerivation) {
            PrintError("パスフレーズの鍵を計算できません (メモリー不足)。\r\n'" + input + "'");
        } else {
            PrintError("暗号化ファイルを書き込めません。\r\n'" + settled.path + "'");
        }
    }
    return exitStatus;
}

}  // namespace orvekan::cli
