/*
 * Decrypts the age files of a decrypt run and returns one exit status for all of them. The
 * identities are gathered first: every -i file in the order given, or, when there is none, the
 * program's own identity store. Any identity file that cannot be used ends the run before an input
 * is touched, but a missing own store does not, because passphrase files can still be opened. Each
 * input is then probed and given either a typed passphrase or every collected key. Its output name
 * is settled against all of the run's operands and against what `made` records, and the file is
 * decrypted with a progress bar. Exit statuses pass through `fail`, so a wrong-password result is
 * never replaced by a later failure.
 */
#include <cstdio>

#include "cli/age_commands.h"
#include "cli/progress_bar.h"
#include "cli/session.h"
#include "cli/terminal_prompt.h"
#include "common/display_text.h"
#include "engine/age_pipelines.h"
#include "engine/output_settling.h"
#include "engine/run_outputs.h"
#include "store/age_identity_store.h"

namespace orvekan::cli {
namespace {

// The message for an identity file that cannot be used; empty when it can.
std::string IdentityProblem(IdentityStoreStatus status, const std::string& path, size_t line) {
    // The path is passed through TerminalSafe before it is quoted, because it is printed as part
    // of the message.
    const std::string where = "'" + TerminalSafe(path) + "'";
    switch (status) {
        // The callers here only ask for a message when the status is not kOk, so this empty result
        // is not printed.
        case IdentityStoreStatus::kOk: return {};
        case IdentityStoreStatus::kMissing:
            return "age の鍵ファイルがありません: " + where;
        case IdentityStoreStatus::kUnsupported:
            return "この種類の age の鍵 (ポスト量子・プラグイン) には対応していません: " + where +
                   " " + std::to_string(line) + "行目";
        case IdentityStoreStatus::kInvalid:
            // The line number is added only when it is non-zero. The kUnsupported case adds it
            // unconditionally.
            return "age の鍵ファイルとして読めません: " + where +
                   (line ? " " + std::to_string(line) + "行目" : std::string());
        // This covers every status not named above, such as a read failure.
        default: return "age の鍵ファイルを読めません: " + where;
    }
}

}  // namespace

bool IsAgeInput(const std::string& path) { return RecogniseAgeFile(path) != AgeFileKind::kNotAge; }

int DecryptAgeFiles(const ParsedArguments& parsed, const std::vector<std::string>& inputs) {
    Session session;
    // The session is opened before anything else because the own identity path comes from its
    // context's programDir.
    if (!session.Open()) return kExitFailure;

    // The identities: the -i files, or else the person's own.
    AgeIdentities identities;
    // Keys from all -i files are concatenated in the order given. The first file that fails ends
    // the run with kExitFailure.
    const std::vector<std::string> identityFiles = parsed.Values("identity");
    for (const std::string& file : identityFiles) {
        std::vector<AgeIdentity> read;
        size_t line = 0;
        const IdentityStoreStatus status = ReadAgeIdentityFile(file, read, &line);
        if (status != IdentityStoreStatus::kOk) {
            PrintError(IdentityProblem(status, file, line));
            return kExitFailure;
        }
        identities.keys.insert(identities.keys.end(), read.begin(), read.end());
    }
    bool ownMissing = false;
    // The own store is read only when no -i was given. If it is missing, this is only remembered,
    // so that a later key-file input can get the message suggesting keygen or -i.
    if (identityFiles.empty()) {
        size_t line = 0;
        // This path is built only to name the file in an error message.
        const std::string path = AgeIdentityPath(session.context().programDir);
        const IdentityStoreStatus status =
            ReadOwnAgeIdentities(session.context().programDir, identities.keys, &line);
        ownMissing = status == IdentityStoreStatus::kMissing;
        if (status != IdentityStoreStatus::kOk && !ownMissing) {
            PrintError(IdentityProblem(status, path, line));
            return kExitFailure;
        }
    }

    // An empty directory ends the run with kExitFailure before the session is locked.
    const std::string directory = OutputDirectory(parsed.Value("out-dir"), session.decryptDir());
    if (directory.empty()) return kExitFailure;
    if (!session.Lock()) return kExitFailure;

    TerminalPrompt prompt(parsed.Has("yes"));
    // What this run has written: a later file of the same output name never replaces it.
    RunOutputs made;
    int exitStatus = kExitOk;
    // Once kExitWrongPassword is set, this keeps it. For example, if file A gets kNoMatch (2) and
    // file B then cannot be opened (1), the result is still 2. Because kNoMatch assigns its status
    // directly, 2 also wins when it comes after a 1.
    auto fail = [&exitStatus](int status) {
        if (exitStatus != kExitWrongPassword) exitStatus = status;
    };
    for (const std::string& input : inputs) {
        AgeFileSummary summary;
        // The summary filled here tells whether the file is passphrase-protected, which decides
        // how the request gets its identities.
        const AgeStatus probe = ProbeAgeFile(input, nullptr, summary);
        if (probe == AgeStatus::kCannotOpen || probe == AgeStatus::kReadFailed) {
            PrintError(CannotOpenMessage(input));
            fail(kExitFailure);
            continue;
        }
        // Any other probe failure is reported as a damaged file. The label names the armour (text
        // form) for kArmourFailure and the header otherwise.
        if (probe != AgeStatus::kOk) {
            PrintError(std::string("age ファイルが壊れています (") +
                       (probe == AgeStatus::kArmourFailure ? "テキスト形式" : "ヘッダー") +
                       ")。\r\n'" + input + "'");
            fail(kExitFailure);
            continue;
        }
        AgeDecryptFileRequest request;
        request.inputPath = input;
        // A passphrase is asked for each passphrase file separately; it is not reused for later
        // files.
        if (summary.passphrase) {
            std::string passphrase;
            if (!ReadPassword("パスフレーズ: ", passphrase)) {
                PrintError("パスフレーズがありません。\r\n'" + input + "'");
                fail(kExitFailure);
                continue;
            }
            request.identities.passphrases.push_back(passphrase);
        } else if (identities.keys.empty()) {
            PrintError(ownMissing ? "age の鍵がありません。orvek keygen で作るか、-i で鍵ファイルを指定してください。"
                                  : "age の鍵がありません。");
            fail(kExitFailure);
            continue;
        } else {
            request.identities.keys = identities.keys;
        }
        // The output name comes from the input through AgePlainName. It is checked against every
        // operand of the run, containers included, and against outputs already made.
        const SettledOutput settled =
            SettleDecryptionOutput(directory, AgePlainName(input), parsed.operands, prompt, &made);
        if (DecryptionOutputRefused(settled, input)) {
            fail(kExitFailure);
            continue;
        }
        request.outputPath = settled.path;
        ProgressBar bar(input);
        // This snapshot is taken before decryption, so RecordIfMade records the path only if this
        // call produced it. It is recorded whatever the status.
        const RunOutputs::Before before = RunOutputs::Look(settled.path);
        const AgeStatus status = DecryptAgeFile(bar.Attach(session.context()), request);
        made.RecordIfMade(before);
        switch (status) {
            case AgeStatus::kOk:
                std::printf("%s\n", TerminalSafe(settled.path).c_str());
                if (parsed.Has("delete-input") && !RemoveInputAfterOutput(input, "復号化したファイルは作成済みです。")) {
                    fail(kExitFailure);
                }
                // This continue skips the fail(kExitFailure) call at the end of the loop.
                continue;
            case AgeStatus::kNoMatch:
                PrintError(summary.passphrase
                               ? "パスフレーズが違います。\r\n'" + input + "'"
                               : "このファイルはこの鍵 (identity) 宛てではありません。\r\n'" + input + "'");
                // This is assigned directly rather than through `fail`, so it overrides an earlier
                // failure.
                exitStatus = kExitWrongPassword;
                continue;
            case AgeStatus::kHmacFailure:
            case AgeStatus::kPayloadFailure:
                PrintError("改ざんされているか壊れているため、復号化したファイルは作りませんでした。\r\n'" +
                           input + "'");
                // Each break below falls through to fail(kExitFailure) after the switch.
                break;
            case AgeStatus::kHeaderFailure:
            case AgeStatus::kArmourFailure:
                PrintError("age ファイルが壊れています。\r\n'" + input + "'");
                break;
            case AgeStatus::kCannotCreate:
            case AgeStatus::kWriteFailed:
                PrintError("復号化したファイルを書き込めません。\r\n'" + settled.path + "'");
                break;
            case AgeStatus::kDiskFull:
                PrintError(std::string(kDiskFullText) + "\r\n'" + settled.path + "'");
                break;
            // The path is printed as on success, but the input is not deleted and the run still
            // fails.
            case AgeStatus::kInputChanged:
                // The output stays; the file that changed while it was read is kept.
                std::printf("%s\n", TerminalSafe(settled.path).c_str());
                PrintError(std::string(kInputChangedText) + "\r\n'" + input + "'\r\n復号化したファイルは作成済みです。");
                break;
            default:
                PrintError(CannotOpenMessage(input));
                break;
        }
        fail(kExitFailure);
    }
    return exitStatus;
}

}  // namespace orvekan::cli
