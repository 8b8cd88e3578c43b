// The short subcommands: pubpass, shred and demo.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "cli/terminal_prompt.h"
#include "common/durable_output.h"
#include "common/file_io.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "engine/shredding.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"

namespace orvekan::cli {

int PubpassCommand(const Args& args) {
    // Only --help is accepted; the password itself is always read from the terminal or standard
    // input.
    const ParsedArguments parsed = ParseArguments(args, {{"help", 'h', false}});
    if (parsed.Has("help")) {
        std::puts("使い方: orvek pubpass\n  非公開パスワード (8文字) から公開パスワードを計算して表示します。\n"
                  "  端末では入力を表示せずに尋ね、そうでなければ標準入力の1行目を読みます。");
        return kExitOk;
    }
    // Unlike HelpOrUsageError, this prints no usage text after the error.
    if (!parsed.error.empty() || !parsed.operands.empty()) {
        PrintError(parsed.error.empty() ? "引数は要りません。" : parsed.error);
        return kExitUsage;
    }
    PrivatePassword password;
    if (int status = ReadPrivatePassword(std::nullopt, password); status >= 0) return status;
    // Only the public password goes to standard output, so a script can capture it.
    std::printf("%s\n", password.PublicPassword().c_str());
    return kExitOk;
}

int ShredCommand(const Args& args) {
    // --yes, also -y, turns off the question asked for each file.
    const ParsedArguments parsed = ParseArguments(args, {{"yes", 'y', false}, {"help", 'h', false}});
    if (parsed.Has("help")) {
        std::puts("使い方: orvek shred [-y] ファイル...\n  ファイルを 0xCC で上書きしてから削除します (復元できません)。\n"
                  "  -y, --yes  ファイルごとの確認をしない");
        return kExitOk;
    }
    if (!parsed.error.empty() || parsed.operands.empty()) {
        PrintError(parsed.error.empty() ? "裁断するファイルを指定してください。" : parsed.error);
        return kExitUsage;
    }
    TerminalPrompt prompt(false);
    int exitStatus = kExitOk;
    // Each file is handled on its own, and one failure does not stop the rest.
    for (const std::string& path : parsed.operands) {
        // Level 0 shreds without asking, while level 1 asks through the prompt for each file.
        const ShredResult result = ShredFile(parsed.Has("yes") ? 0 : 1, path, &prompt);
        // A failure makes the whole run end with kExitFailure, but the remaining files are still
        // tried.
        if (result == ShredResult::kFailed) {
            PrintError("ファイルを裁断できません｡\r\n'" + path + "'");
            exitStatus = kExitFailure;
        } else if (result == ShredResult::kNameOnlyRemoved) {
            // Removing only this name keeps the exit status at success and just tells the person.
            PrintError(NameOnlyRemovedMessage(path));
        } else if (result == ShredResult::kDeclined) {
            exitStatus = kExitFailure;  // declined: that file was not destroyed
        }
    }
    return exitStatus;
}

// A short walk through the engine: a text encrypted for a recipient, its header read back
// without a password, and the text decrypted with the recipient's private password.
int DemoCommand(const Args&) {
    // Lock is tried only when Open succeeded, and a demo run takes the lock like a real pipeline.
    Session session;
    if (!session.Open() || !session.Lock()) return kExitFailure;
    // All demo files go in a demo folder inside the program folder.
    const std::string dir = session.context().programDir + "demo/";
    ::mkdir(dir.c_str(), 0700);
    const std::string plain = dir + "メモ.txt";
    {
        // The text is written through Create, Write and Commit, and any step that fails ends the
        // demo. The braces end `out` before the file is encrypted.
        DurableOutput out;
        const std::string text = "秘密のメモです。Orvekan demo.\n";
        if (!out.Create(plain) || !out.file().Write(text.data(), text.size()) || !out.Commit()) {
            PrintError("デモ用のファイルを作れません: " + plain);
            return kExitFailure;
        }
    }
    // A fixed eight-character password, the length ReadPrivatePassword asks for.
    const std::string typed = "demo1234";
    const PrivatePassword privatePassword = PrivatePassword::FromTyped(typed);
    const std::string publicPassword = privatePassword.PublicPassword();
    std::printf("非公開パスワード %s -> 公開パスワード %s\n", typed.c_str(), publicPassword.c_str());
    // Encryption writes both a binary form (.CRY) and a text form (.TXT); the rest of the demo
    // uses only the text form.
    const EncryptStatus status = EncryptFile(session.context(), {.inputPath = plain,
                                                                 .binaryPath = dir + "メモ.CRY",
                                                                 .textPath = dir + "メモ.TXT",
                                                                 .title = "デモ文書",
                                                                 .fromName = "発信者",
                                                                 .toName = "宛先",
                                                                 .toPublicPassword = publicPassword,
                                                                 .compress = true});
    std::printf("暗号化: %s (状態 %d)\n", status == EncryptStatus::kOk ? "成功" : "失敗",
                static_cast<int>(status));
    if (status != EncryptStatus::kOk) return kExitFailure;
    ContainerSummary summary;
    // The header is read back from the text form without any password, as view does.
    ProbeContainer(dir + "メモ.TXT", summary);
    std::printf("ヘッダー (パスワードなし): タイトル「%s」 元ファイル名「%s」 %s %s\n", summary.header.title.c_str(),
                summary.header.sourceName.c_str(), summary.header.createdDate.c_str(),
                summary.header.createdTime.c_str());
    // RunDecryption counts failures into this variable through the reference.
    int failures = 0;
    const DecryptionRun run = RunDecryption(session.context(), summary, failures, dir + "メモ.TXT",
                                            dir + "復号化.txt", privatePassword.bytes());
    // Success needs both things: the run must have started and the decryption itself must have
    // succeeded.
    const bool decrypted = run.status == RunStatus::kRan && run.decryptStatus == DecryptStatus::kOk;
    std::printf("復号化: %s (状態 %d) -> %s\n", decrypted ? "成功" : "失敗",
                static_cast<int>(run.decryptStatus), (dir + "復号化.txt").c_str());
    return decrypted ? kExitOk : kExitFailure;
}

}  // namespace orvekan::cli
