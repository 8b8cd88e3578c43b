/*
 * Runs two age-format subcommands. KeygenCommand either imports a key file or creates a new key in
 * the data folder. On success it prints the saved path to standard error and each recipient to
 * standard output; every store status becomes its own message and exit status. AgeRecipientCommand
 * loads addbook-age.csv from the home folder and shows, sets or removes the recipient for one
 * name. It sets a recipient only for a name found in the address book, and it takes the instance
 * lock only just before writing the changed book.
 */
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "common/display_text.h"
#include "store/address_book.h"
#include "store/age_identity_store.h"
#include "store/age_recipient_book.h"

namespace orvekan::cli {
namespace {

// Printed to standard output by --help and to standard error after a usage error.
constexpr const char* kKeygenUsage =
    "使い方: orvek keygen [--import FILE]\n"
    "  age 形式で受け取るための自分の鍵 (identity) を作り、受取人 (age1...) を表示します。\n"
    "  鍵はデータフォルダーの age-identity.txt に本人だけが読める形で保存され、\n"
    "  age -d -i でも読めます。すでにある鍵は置き換えません。\n"
    "      --import FILE   age-keygen などで作った鍵ファイルを自分の鍵として取り込む\n";

// Matching the usage text, --import has no short letter and takes a FILE value, and --help also
// answers to -h.
const std::vector<OptionSpec> kKeygenOptions = {{"import", 0, true}, {"help", 'h', false}};

constexpr const char* kRecipientUsage =
    "使い方: orvek age-recipient NAME [age1...|--remove]\n"
    "  アドレス帳の相手の age の受取人を表示・登録・削除します (addbook-age.csv)。\n";

const std::vector<OptionSpec> kRecipientOptions = {{"remove", 0, false}, {"help", 'h', false}};

}  // namespace

int KeygenCommand(const Args& args) {
    // Operands are optional for HelpOrUsageError here (empty message), but any operand is refused
    // just below.
    const ParsedArguments parsed = ParseArguments(args, kKeygenOptions);
    // Any status of 0 or more ends the command; -1 means go on.
    if (int status = HelpOrUsageError(parsed, kKeygenUsage, ""); status >= 0) return status;
    if (!parsed.operands.empty()) {
        PrintError("余分な引数があります。");
        return kExitUsage;
    }
    Session session;
    if (!session.Open()) return kExitFailure;
    const std::string& programDir = session.context().programDir;
    // Only used in messages, so every status names the same key file.
    const std::string path = AgeIdentityPath(programDir);
    std::vector<AgeIdentity> identities;
    std::string error;
    IdentityStoreStatus status;
    // Set by an import to the line of the key file that could not be used. It stays 0 when a key
    // is created.
    size_t line = 0;
    // An import may bring several identities into the vector, while creating always adds exactly
    // one.
    if (auto source = parsed.Value("import")) {
        status = ImportOwnAgeIdentity(programDir, *source, identities, &line, &error);
    } else {
        AgeIdentity created;
        status = CreateOwnAgeIdentity(programDir, created, &error);
        // Pushed even when creation failed, but recipients are printed only under kOk.
        identities.push_back(created);
    }
    switch (status) {
        case IdentityStoreStatus::kOk:
            // Keeping the path on standard error leaves standard output with nothing but the
            // age1... recipients, one per line.
            std::fprintf(stderr, "鍵を保存しました: %s\n", TerminalSafe(path).c_str());
            for (const AgeIdentity& identity : identities) {
                std::printf("%s\n", EncodeAgeRecipient(identity.recipient()).c_str());
            }
            return kExitOk;
        case IdentityStoreStatus::kExists:
            PrintError("age の鍵はすでにあります。置き換えません: " + TerminalSafe(path));
            return kExitFailure;
        case IdentityStoreStatus::kMissing:
            // value_or keeps the message well formed when no --import was given.
            PrintError("ファイルがありません: " + TerminalSafe(parsed.Value("import").value_or("")));
            return kExitFailure;
        case IdentityStoreStatus::kInvalid:
            // A line of 0 means no line is known, so the parenthesised line number is left out.
            PrintError("age の鍵ファイルとして読めません" +
                       (line ? " (" + std::to_string(line) + "行目)" : std::string()) + "。");
            return kExitFailure;
        case IdentityStoreStatus::kUnsupported:
            PrintError("この種類の age の鍵 (ポスト量子・プラグイン) には対応していません (" +
                       std::to_string(line) + "行目)。");
            return kExitFailure;
        // Any other status, such as a write failure, lands here, with the store's error text
        // appended when it gave one.
        default:
            PrintError("鍵を保存できません: " + TerminalSafe(path) + (error.empty() ? "" : " (" + error + ")"));
            return kExitFailure;
    }
}

// NAME alone shows that name's recipient, NAME age1... sets it, and NAME --remove deletes it.
int AgeRecipientCommand(const Args& args) {
    const ParsedArguments parsed = ParseArguments(args, kRecipientOptions);
    if (int status = HelpOrUsageError(parsed, kRecipientUsage, "名前を指定してください。"); status >= 0) {
        return status;
    }
    // Too many operands, or --remove given together with a recipient, prints the whole usage text;
    // for example "age-recipient NAME --remove age1x" has two operands and is refused.
    if (parsed.operands.size() > 2 || (parsed.Has("remove") && parsed.operands.size() != 1)) {
        std::fputs(kRecipientUsage, stderr);
        return kExitUsage;
    }
    Session session;
    if (!session.Open()) return kExitFailure;
    const std::string& name = parsed.operands[0];
    // The book sits in the home folder, which is the settings' home or else the program folder.
    const std::string bookPath = AgeRecipientBookPath(session.homeDir());
    AgeRecipientBook book;
    const int loaded = book.Load(bookPath);
    // A missing book counts as empty, so the first Set can create the file on Write.
    if (loaded != kAddressBookOk && loaded != kAddressBookMissing) {
        PrintError("addbook-age.csv を読めません。");
        return kExitFailure;
    }
    // Showing only reads the book, so it ends here without taking the lock or writing.
    if (parsed.operands.size() == 1 && !parsed.Has("remove")) {
        auto recipient = book.Find(name);
        if (!recipient) {
            PrintError("'" + TerminalSafe(name) + "' には age の受取人が登録されていません。");
            return kExitFailure;
        }
        std::printf("%s\n", recipient->c_str());
        return kExitOk;
    }
    if (parsed.Has("remove")) {
        if (!book.Remove(name)) {
            PrintError("'" + TerminalSafe(name) + "' には age の受取人が登録されていません。");
            return kExitFailure;
        }
    } else {
        // A recipient belongs to a correspondent of the address book.
        AddressBook addresses;
        addresses.Load(AddressBookPath(session.homeDir()));
        bool known = false;
        // An exact match of the entry's name is needed; every entry is scanned.
        for (const auto& entry : addresses.Entries()) known = known || entry.name == name;
        if (!known) {
            PrintError("アドレス帳に '" + TerminalSafe(name) + "' がありません。");
            return kExitFailure;
        }
        // Set refuses text that is not an age recipient, and that is reported as a usage error.
        if (!book.Set(name, parsed.operands[1])) {
            PrintError("age の受取人 (age1...) ではありません: " + TerminalSafe(parsed.operands[1]));
            return kExitUsage;
        }
    }
    // The lock is taken only after every check has passed, so a refused request never holds it.
    if (!session.Lock()) return kExitFailure;
    std::string error;
    // The writer's error text is appended to the message.
    if (book.Write(bookPath, &error) != kAddressBookOk) {
        PrintError("addbook-age.csv を書き込めません。" + error);
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace orvekan::cli
