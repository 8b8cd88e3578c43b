/*
 * Implements the encrypt subcommand for the container format, and hands the whole run to the age
 * path when --age is given. Before any file is touched, it settles the recipient from --to and/or
 * the address book, checks the header's text fields, and, for --sign, checks the private password
 * against the user's own public password. All of these checks come before the session is locked.
 * Each input is then refused if it is already a container. Otherwise its planned header is
 * checked, its .CRY and/or .TXT outputs are settled against the operands and the run's earlier
 * outputs, and it goes through EncryptFile. Exit statuses are kept as one value that any failing
 * input sets to kExitFailure.
 */
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "cli/age_commands.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/session.h"
#include "cli/terminal_prompt.h"
#include "common/cp932.h"
#include "common/display_text.h"
#include "engine/container.h"
#include "engine/output_settling.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "engine/run_outputs.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "store/address_book.h"

namespace orvekan::cli {
namespace {

constexpr const char* kUsage =
    "使い方: orvek encrypt [オプション] ファイル...\n"
    "  ファイルを相手の公開パスワードで暗号化します。\n"
    "  -r, --to PUBLIC      相手の公開パスワード (8文字)\n"
    "      --to-name NAME   アドレス帳の名前から相手を選ぶ\n"
    "      --title TEXT     文書タイトル (30バイトまで)\n"
    "      --from NAME      発信者名 (30バイトまで)\n"
    "      --binary         バイナリー形式 (.CRY) で出力 (既定)\n"
    "      --text           テキスト形式 (.TXT) で出力\n"
    "  -o, --out-dir DIR    出力場所 (既定: 設定の暗号化出力場所、なければ現在のディレクトリー)\n"
    "      --compress       圧縮してから暗号化する\n"
    "      --sign           署名する (自分の非公開パスワードを尋ねます)\n"
    "      --delete-input   暗号化後に入力ファイルを裁断する\n"
    "  -y, --yes            上書きなどの質問にすべて「はい」と答える\n"
    "age 形式 (age-encryption.org/v1、現代的な認証付き暗号):\n"
    "      --age            age 形式で暗号化する (出力 NAME.EXT.age、--text でテキスト形式)\n"
    "  -r, --to age1...     age の受取人 (繰り返し指定できます)\n"
    "      --to-name NAME   アドレス帳の相手の age の受取人 (繰り返し指定できます)\n"
    "      --passphrase     受取人の代わりにパスフレーズで暗号化する (端末で2回尋ねます)\n"
    "  --age では --title, --from, --sign, --compress は使えません。\n";

// The age options live in this table too, because --age is parsed by the same parser before the
// dispatch.
const std::vector<OptionSpec> kOptions = {
    {"to", 'r', true},         {"to-name", 0, true},  {"title", 0, true},
    {"from", 0, true},         {"binary", 0, false},  {"text", 0, false},
    {"out-dir", 'o', true},    {"compress", 0, false}, {"sign", 0, false},
    {"delete-input", 0, false}, {"yes", 'y', false},  {"help", 'h', false},
    {"age", 0, false},         {"passphrase", 0, false},
};

// A text field of the header: storable in CP932 and within its byte limit.
bool CheckField(const std::string& value, const char* what) {
    // An empty result means some character cannot be stored in CP932. The limit counts bytes, so
    // 15 two-byte characters (30 bytes) pass and 16 fail.
    auto length = Cp932Length(value);
    if (!length) {
        PrintError(std::string(what) + "に、保存できない文字が含まれています: " + value);
        return false;
    }
    if (*length > 30) {
        PrintError(std::string(what) + "は30バイトまでです: " + value);
        return false;
    }
    return true;
}

}  // namespace

int EncryptCommand(const Args& args) {
    const ParsedArguments parsed = ParseArguments(args, kOptions);
    // A non-negative status means help was shown or the usage was wrong, and it becomes the exit
    // status.
    if (int status = HelpOrUsageError(parsed, kUsage, "暗号化するファイルを指定してください。"); status >= 0) return status;
    // The age path receives the already parsed arguments, before any session is opened here.
    if (parsed.Has("age")) return AgeEncryptCommand(parsed);
    if (parsed.Has("passphrase")) {
        PrintError("--passphrase は --age と一緒に使います。");
        return kExitUsage;
    }
    Session session;
    if (!session.Open()) return kExitFailure;

    std::string toName;
    std::string recipient = parsed.Value("to").value_or("");
    // The first entry whose name equals the given name exactly is used. `toName` is set only when
    // an entry matches, which is how a missing name is detected.
    if (auto name = parsed.Value("to-name")) {
        AddressBook book;
        book.Load(AddressBookPath(session.homeDir()));
        for (const auto& entry : book.Entries()) {
            if (entry.name == *name) {
                recipient = entry.publicPassword;
                toName = entry.name;
                break;
            }
        }
        if (toName.empty()) {
            PrintError("アドレス帳に '" + *name + "' がありません。");
            return kExitFailure;
        }
        // When both options are given, they must name the same public password.
        if (parsed.Value("to") && *parsed.Value("to") != recipient) {
            PrintError("--to と --to-name の公開パスワードが違います。");
            return kExitUsage;
        }
    }
    // This check also covers an empty recipient, when neither --to nor --to-name was given.
    if (int status = CheckPublicPassword(recipient); status >= 0) return status;
    const std::string title = parsed.Value("title").value_or("");
    const std::string from = parsed.Value("from").value_or("");
    // The address book name is checked too, because it goes into the header as the recipient's
    // name.
    if (!CheckField(title, "文書タイトル") || !CheckField(from, "発信者名") || !CheckField(toName, "宛先名")) {
        return kExitUsage;
    }

    std::string signer;
    // Signing needs the user's own public password to be set. The private password is read from
    // the terminal and must match it, otherwise the run ends with kExitWrongPassword before any
    // file is touched.
    if (parsed.Has("sign")) {
        const std::string own = session.ownPublicPassword();
        if (own.empty()) {
            PrintError("自分の公開パスワードがまだ設定されていません。デスクトップ版で初期設定をしてください。");
            return kExitFailure;
        }
        PrivatePassword privatePassword;
        if (int status = ReadPrivatePassword(std::nullopt, privatePassword); status >= 0) return status;
        if (!privatePassword.Matches(own)) {
            PrintError("署名が違うため、暗号化できません。");
            return kExitWrongPassword;
        }
        signer = own;
    }

    const bool text = parsed.Has("text");
    // With neither option or with --binary alone, only .CRY is written. With --text alone, only
    // .TXT is written, and with both options, both are written.
    const bool binary = parsed.Has("binary") || !text;
    const std::string directory = OutputDirectory(parsed.Value("out-dir"), session.encryptDir());
    if (directory.empty()) return kExitFailure;
    if (!session.Lock()) return kExitFailure;

    TerminalPrompt prompt(parsed.Has("yes"));
    // What this run has written: a later input of the same output name never replaces it.
    RunOutputs made;
    int exitStatus = kExitOk;
    for (const std::string& input : parsed.operands) {
        ContainerHeader probe;
        // A result of -1 means the file cannot be opened. A file of either container kind is
        // refused, and any other kind goes on to be encrypted.
        const int kind = ReadContainerHeader(input, probe);
        if (kind == -1) {
            PrintError(CannotOpenMessage(input));
            exitStatus = kExitFailure;
            continue;
        }
        if (kind == kContainerBinary || kind == kContainerText) {
            PrintError("暗号化ファイルは暗号化できません。\r\n'" + input + "'");
            exitStatus = kExitFailure;
            continue;
        }
        // A header that cannot be written is reported, naming the field, before any question.
        const ContainerHeader planned = EncryptionHeader(input, title, from, toName, recipient, signer,
                                                         parsed.Has("compress"), std::time(nullptr));
        if (const HeaderCheck check = CheckHeaderFields(planned); check.problem != HeaderProblem::kNone) {
            PrintError(HeaderProblemText(check) + "\r\n'" + input + "'");
            exitStatus = kExitFailure;
            continue;
        }
        // Each output may be none of the run's inputs; a refusal comes before any question.
        SettledOutput binaryOut, textOut;
        if (binary) binaryOut = SettleEncryptionOutput(directory, input, ".CRY", parsed.operands, prompt, &made);
        // The .TXT output is not settled once .CRY was refused as the input itself, so no question
        // is asked for it.
        if (text && binaryOut.refusal != OutputRefusal::kSameAsInput) {
            textOut = SettleEncryptionOutput(directory, input, ".TXT", parsed.operands, prompt, &made);
        }
        if (binaryOut.refusal == OutputRefusal::kSameAsInput || textOut.refusal == OutputRefusal::kSameAsInput) {
            PrintError("入出力のファイルが同じです。暗号化できません。\r\n'" + input + "'");
            exitStatus = kExitFailure;
            continue;
        }
        const std::string& binaryPath = binaryOut.path;
        const std::string& textPath = textOut.path;
        // Settling can leave a path empty; only when both are empty is the input skipped.
        if (binaryPath.empty() && textPath.empty()) {
            PrintError("出力ファイルの指定がありません！\r\n'" + input + "'");
            exitStatus = kExitFailure;
            continue;
        }
        ProgressBar bar(input);
        // The snapshots are taken before EncryptFile, so RecordIfMade afterwards records only the
        // paths this call produced, whatever the status.
        const RunOutputs::Before binaryBefore = RunOutputs::Look(binaryPath);
        const RunOutputs::Before textBefore = RunOutputs::Look(textPath);
        const EncryptStatus status =
            EncryptFile(bar.Attach(session.context()), {.inputPath = input,
                                                        .binaryPath = binaryPath,
                                                        .textPath = textPath,
                                                        .title = title,
                                                        .fromName = from,
                                                        .toName = toName,
                                                        .toPublicPassword = recipient,
                                                        .signerPublicPassword = signer,
                                                        .compress = parsed.Has("compress")});
        made.RecordIfMade(binaryBefore);
        made.RecordIfMade(textBefore);
        // Every non-empty output path is printed, in the order binary then text.
        if (OutputsWritten(status)) {
            for (const std::string& out : {binaryPath, textPath}) {
                if (!out.empty()) std::printf("%s\n", TerminalSafe(out).c_str());
            }
            // The input is not shredded, and the run fails even though the outputs exist.
            if (status == EncryptStatus::kInputChanged) {
                // The container may hold neither version of the file: it is kept, and said so.
                PrintError(std::string(kInputChangedText) + "\r\n'" + input + "'\r\n暗号化ファイルは作成済みです。");
                exitStatus = kExitFailure;
                continue;
            }
            // The input is shredded here, after its outputs are committed, rather than by the
            // pipeline, so that a shred that failed is reported.
            if (!parsed.Has("delete-input")) continue;
            if (!RemoveInputAfterOutput(input, "暗号化ファイルは作成済みです。")) exitStatus = kExitFailure;
            continue;
        }
        // Every status that left no outputs ends here. Any status not named below gets the generic
        // open-error message.
        exitStatus = kExitFailure;
        if (status == EncryptStatus::kDiskFull) {
            PrintError(std::string(kDiskFullText) + "\r\n'" + input + "'");
        } else if (status == EncryptStatus::kCompressFailed) {
            PrintError("ファイルの圧縮を失敗しました。\r\n'" + input + "'");
        } else if (status == EncryptStatus::kTooLargeToCompress) {
            PrintError("ファイルが 4 GB 以上あるため圧縮できません。圧縮せずに暗号化してください。\r\n'" + input + "'");
        } else if (status == EncryptStatus::kHeaderInvalid) {
            PrintError("ファイル名か文書情報に、保存できない文字が含まれています。\r\n'" + input + "'");
        } else {
            PrintError("ファイルのオープンエラーにより暗号化できません。\r\n'" + input + "'");
        }
    }
    return exitStatus;
}

}  // namespace orvekan::cli
