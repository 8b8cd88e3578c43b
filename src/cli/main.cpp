// orvek: the command-line tool of Orvekan.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "common/interrupt_cleanup.h"

namespace {

constexpr const char* kUsage =
    "使い方: orvek <コマンド> [オプション] ...\n"
    "  pubpass   非公開パスワードから公開パスワードを計算する\n"
    "  encrypt   ファイルを相手の公開パスワードで暗号化する\n"
    "  decrypt   受け取った暗号化ファイルを復号化する\n"
    "  view      暗号化ファイルのヘッダーを一覧表示する (パスワード不要)\n"
    "  shred     ファイルを裁断する (上書きしてから削除)\n"
    "  demo      暗号化と復号化を一通り試す\n"
    "  keygen    age 形式で受け取るための自分の鍵を作る\n"
    "  age-recipient  アドレス帳の相手の age の受取人を表示・登録する\n"
    "各コマンドの説明: orvek <コマンド> --help\n";

// What the format protects, printed after the commands by --help.
constexpr const char* kSecurityNote =
    "\n"
    "安全性: 暗号化ファイルは、このプログラムを持たない人の目から内容を隠すだけです。\n"
    "  外側の暗号の鍵は受取人の公開パスワードから決まり、その公開パスワードはどの暗号化\n"
    "  ファイルのヘッダーにも入っています。非公開パスワードはプログラムの中でヘッダーの\n"
    "  ものと照合されるだけです。このプログラムのソースを持つ人は、パスワードなしでどの\n"
    "  暗号化ファイルも読めます。相手のプログラムがこの形式を使うため、形式は変えません。\n"
    "  裁断は、ファイルシステム・バックアップ・SSD が残す複製には届きません。秘密を守る\n"
    "  必要があるときは、現代的な認証付き暗号の age 形式 (orvek keygen、orvek encrypt --age)\n"
    "  を使ってください。age 形式は受取人の鍵かパスフレーズがなければ読めず、書き換えは\n"
    "  必ず見つかります。\n"
    "\n"
    "Security: a container only hides its content from a casual reader without this program.\n"
    "  The outer layer's key follows from the recipient's public password, and every\n"
    "  container's header carries that public password; the private password is only compared,\n"
    "  inside the program, with the one in the header. Anyone with this program's source can\n"
    "  read any container without a password. Peers rely on the format, so it stays. Shredding\n"
    "  cannot reach copies that the file system, backups or an SSD keep. Where secrecy matters,\n"
    "  use modern authenticated encryption, the age format (orvek keygen, orvek encrypt --age):\n"
    "  without the recipient's identity or the passphrase it cannot be read, and any change to\n"
    "  it is found.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace orvekan::cli;
    std::setlocale(LC_ALL, "");
    // SIGINT, SIGTERM and SIGHUP shred the run's work files, remove its partial outputs and put
    // the terminal back before the program ends.
    orvekan::InstallInterruptCleanup();
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string command = argv[1];
    const Args args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        std::fputs(kSecurityNote, stdout);
        return kExitOk;
    }
    // What a command throws (no memory, no thread) ends it with a message; unwinding has removed
    // what it staged, and no input was removed without its output.
    try {
        if (command == "pubpass") return PubpassCommand(args);
        if (command == "encrypt") return EncryptCommand(args);
        if (command == "decrypt") return DecryptCommand(args);
        if (command == "view") return ViewCommand(args);
        if (command == "shred") return ShredCommand(args);
        if (command == "demo") return DemoCommand(args);
        if (command == "keygen") return KeygenCommand(args);
        if (command == "age-recipient") return AgeRecipientCommand(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvek: 処理中に予期しないエラーが発生しました。(%s)\n", e.what());
        return kExitFailure;
    }
    std::fprintf(stderr, "orvek: 不明なコマンドです: %s\n", command.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
