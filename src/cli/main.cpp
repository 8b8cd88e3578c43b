// orvek: the command-line tool of Orvekan.
#include <clocale>
#include <cstdio>
#include <cstring>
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
    "各コマンドの説明: orvek <コマンド> --help\n";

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
        return kExitOk;
    }
    if (command == "pubpass") return PubpassCommand(args);
    if (command == "encrypt") return EncryptCommand(args);
    if (command == "decrypt") return DecryptCommand(args);
    if (command == "view") return ViewCommand(args);
    if (command == "shred") return ShredCommand(args);
    if (command == "demo") return DemoCommand(args);
    std::fprintf(stderr, "orvek: 不明なコマンドです: %s\n", command.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
