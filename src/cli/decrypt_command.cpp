#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/age_commands.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/session.h"
#include "cli/terminal_prompt.h"
#include "common/display_text.h"
#include "common/file_io.h"
#include "engine/output_settling.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "engine/run_outputs.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "store/correspondents.h"
#include "store/program_state.h"

namespace orvekan::cli {
namespace {

constexpr const char* kUsage =
    "使い方: orvek decrypt [オプション] ファイル...\n"
    "  受け取った暗号化ファイル (.CRY / .TXT) を復号化します。\n"
    "  -o, --out-dir DIR        出力場所 (既定: 設定の復号化出力場所、なければ現在のディレクトリー)\n"
    "      --password-file FILE 非公開パスワードをファイルの1行目から読む (4 KiB までの通常のファイル。\n"
    "                           既定: 端末で尋ねる)\n"
    "      --delete-input       復号化後に暗号化ファイルを裁断する\n"
    "  -y, --yes                上書きなどの質問にすべて「はい」と答える\n"
    "  -i, --identity FILE      age ファイルを開く鍵ファイル (繰り返し指定できます。既定: 自分の鍵)\n"
    "  age ファイル (.age、バイナリーまたはテキスト形式) は1行目で見分けます。パスフレーズの\n"
    "  ファイルは端末でパスフレーズを尋ねます。宛先が違うときは終了コード 2 です。\n"
    "終了コード: 0 成功, 1 失敗, 2 パスワード違い, 3 改ざんの可能性, 64 使い方の誤り\n"
    "  ファイルごとに結果が違うときは 2、1、3 の順に優先します (出力されなかったファイルがあることを先に伝えます)。\n";

const std::vector<OptionSpec> kOptions = {
    {"out-dir", 'o', true}, {"password-file", 0, true}, {"delete-input", 0, false},
    {"yes", 'y', false},    {"help", 'h', false},       {"identity", 'i', true},
};

// Tells why a run that reached the pipeline went wrong, or that its output carries the
// tampering warning. The password and the paths are checked before the run, each with its own
// message, and a file that is no container is reported by the caller.
void ShowRunProblem(const DecryptionRun& run, const std::string& input, const std::string& output,
                    UserPrompt& prompt) {
    if (run.status != RunStatus::kRan) return;
    if (auto message = DecryptStatusMessage(run.decryptStatus, input, output)) prompt.Show(*message);
}

// The header as received: every field is the sender's text and is shown escaped.
void ShowHeader(const std::string& input, const ContainerSummary& summary, const std::string& signerName) {
    const ContainerHeader& h = summary.header;
    const auto safe = [](const std::string& text) { return TerminalSafe(text); };
    std::fprintf(stderr, "%s\n  文書タイトル: %s\n  発信者名: %s\n  宛先名: %s\n  元のファイル名: %s\n  作成日時: %s %s\n",
                 safe(input).c_str(), safe(h.title).c_str(), safe(h.fromName).c_str(), safe(h.toName).c_str(),
                 safe(h.sourceName).c_str(), safe(h.createdDate).c_str(), safe(h.createdTime).c_str());
    if (!h.signerPublicPassword.empty()) {
        std::fprintf(stderr, "  署名者: %s %s\n", safe(h.signerPublicPassword).c_str(),
                     signerName.empty() ? "(アドレス帳にありません)" : safe(signerName).c_str());
    }
}

// The order in which the results of a run over several files decide its exit status: a file
// left undone (wrong password, then any other failure) outranks one decrypted with the
// tampering warning, whose output exists.
int ExitRank(int status) {
    switch (status) {
        case kExitWrongPassword: return 3;
        case kExitFailure: return 2;
        case kExitTampered: return 1;
        default: return 0;
    }
}

}  // namespace

int DecryptCommand(const Args& args) {
    const ParsedArguments parsed = ParseArguments(args, kOptions);
    if (int status = HelpOrUsageError(parsed, kUsage, "復号化するファイルを指定してください。"); status >= 0) return status;
    // Age files need no private password: they are decrypted first, with the age identities,
    // and the containers of the run after them.
    std::vector<std::string> ageInputs, containerInputs;
    for (const std::string& input : parsed.operands) {
        (IsAgeInput(input) ? ageInputs : containerInputs).push_back(input);
    }
    int ageStatus = kExitOk;
    if (!ageInputs.empty()) ageStatus = DecryptAgeFiles(parsed, ageInputs);
    if (containerInputs.empty()) return ageStatus;
    Session session;
    if (!session.Open()) return kExitFailure;

    // The password is asked only when some input is a container: inputs that cannot be read
    // are reported below without it.
    const bool anyContainer = std::any_of(containerInputs.begin(), containerInputs.end(), [](const std::string& input) {
        ContainerSummary probed;
        return ProbeContainer(input, probed) == ProbeStatus::kOk;
    });
    PrivatePassword privatePassword;
    if (anyContainer) {
        if (int status = ReadPrivatePassword(parsed.Value("password-file"), privatePassword); status >= 0) return status;
    }

    const std::string directory = OutputDirectory(parsed.Value("out-dir"), session.decryptDir());
    if (directory.empty()) return kExitFailure;
    if (!session.Lock()) return kExitFailure;

    TerminalPrompt prompt(parsed.Has("yes"));
    // What this run has written: a later container naming the same file never replaces it.
    RunOutputs made;
    int exitStatus = kExitOk;
    auto worse = [&](int status) {
        if (ExitRank(status) > ExitRank(exitStatus)) exitStatus = status;
    };
    worse(ageStatus);
    for (const std::string& input : containerInputs) {
        ContainerSummary& summary = State().decryption.containerSummary;
        const ProbeStatus probe = ProbeContainer(input, summary);
        if (probe == ProbeStatus::kCannotOpen) {
            PrintError(CannotOpenMessage(input));
            worse(kExitFailure);
            continue;
        }
        if (probe == ProbeStatus::kNotContainer) {
            PrintError("ファイルの種類が違います。\r\n'" + input + "'");
            worse(kExitFailure);
            continue;
        }
        if (probe == ProbeStatus::kBadVersion) {
            PrintError("暗号化ファイルのバージョンが違います。\r\n'" + input + "'");
            worse(kExitFailure);
            continue;
        }
        const std::string& signer = summary.header.signerPublicPassword;
        ShowHeader(input, summary, signer.empty() ? "" : FindCorrespondent(session.homeDir(), signer).name);
        // The password is checked before any question about the output is asked.
        if (!privatePassword.Matches(summary.header.toPublicPassword)) {
            PrintError("パスワードが違います。\r\n'" + input + "'");
            worse(kExitWrongPassword);
            continue;
        }
        // The output may be none of the run's inputs: writing it would destroy a container, and
        // --delete-input would then shred the only copy.
        const SettledOutput settled =
            SettleDecryptionOutput(directory, summary.header.sourceName, parsed.operands, prompt, &made);
        summary.renameOnExtract = settled.renamed;
        if (DecryptionOutputRefused(settled, input)) {
            worse(kExitFailure);
            continue;
        }
        const std::string& output = settled.path;
        int& failures = State().decryption.passwordFailures;
        ProgressBar bar(input);
        const RunOutputs::Before before = RunOutputs::Look(output);
        const DecryptionRun run = RunDecryption(bar.Attach(session.context()), summary, failures, input, output,
                                                privatePassword.bytes());
        ShowRunProblem(run, input, output, prompt);
        made.RecordIfMade(before);
        if (run.status == RunStatus::kWrongPassword) {
            worse(kExitWrongPassword);
            continue;
        }
        if (run.Decrypted()) {
            std::printf("%s\n", TerminalSafe(output).c_str());
            if (run.decryptStatus == DecryptStatus::kTampered) worse(kExitTampered);
            if (run.decryptStatus == DecryptStatus::kInputChanged) worse(kExitFailure);
            // Shredded only after its output is committed, and only a container that did not
            // change while it was read.
            if (run.decryptStatus != DecryptStatus::kOk || !parsed.Has("delete-input")) continue;
            if (!RemoveInputAfterOutput(input, "復号化したファイルは作成済みです。")) worse(kExitFailure);
            continue;
        }
        if (run.status == RunStatus::kRan && run.decryptStatus == DecryptStatus::kNotContainer) {
            PrintError("暗号化ファイルではありません｡\r\n'" + input + "'");
        }
        worse(kExitFailure);
    }
    return exitStatus;
}

}  // namespace orvekan::cli
