/*
 * Lists the headers of encrypted files without a password. Each operand, or by default the
 * encrypted-output folder (else the data folder), is read as one file or as a folder whose regular
 * files are taken in name order. Collect files every file into one shared Listing, as a container
 * row or an age row. The person's age identities must be in that Listing before any file is
 * probed. An operand that cannot be opened or is not encrypted makes the exit status a failure.
 * All rows are printed at the end, as JSON or as tab-separated tables.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "common/display_text.h"
#include "common/file_io.h"
#include "common/file_name.h"
#include "engine/age_pipelines.h"
#include "engine/container.h"
#include "store/age_identity_store.h"
#include "store/program_paths.h"

namespace orvekan::cli {
namespace {

constexpr const char* kUsage =
    "使い方: orvek view [--to PUBLIC] [--json] [ディレクトリー|ファイル...]\n"
    "  暗号化ファイルのヘッダーを、パスワードなしで一覧表示します。\n"
    "  --to PUBLIC  この公開パスワード宛てのものだけ\n"
    "  --json       JSON で出力\n"
    "  age ファイルは、サイズ・受取人の数・自分の鍵宛てかどうかを別の表に示します。\n"
    "  既定のディレクトリー: 設定の暗号化出力場所、なければデータフォルダー\n";

// --to is read below with Value and carries a value; --json and --help (also -h) are only tested
// for presence.
const std::vector<OptionSpec> kOptions = {{"to", 0, true}, {"json", 0, false}, {"help", 'h', false}};

// A container file and the header that ReadContainerHeader read from it.
struct Row {
    std::string file;
    ContainerHeader header;
};

// An age file: what its header tells without a key, and whether the person's own key opens it.
struct AgeRow {
    std::string file;
    int64_t size = 0;
    AgeFileSummary summary;
};

struct Listing {
    std::vector<Row> rows;
    std::vector<AgeRow> ageRows;
    AgeIdentities own;  // the person's age identities, when there are any
};

// Reads the header of `path` into the listing when it is a container for `filter` (empty:
// anyone) or, without a filter, an age file. Returns what ReadContainerHeader said of the file,
// kContainerBinary for an age file.
int Collect(const std::string& path, const std::string& filter, Listing& listing) {
    // Age files are tried first, and a probe that fails makes the file count as not encrypted.
    // Under a --to filter an age file is dropped but still reported as kContainerBinary, so naming
    // one is no error.
    if (RecogniseAgeFile(path) != AgeFileKind::kNotAge) {
        AgeRow row;
        row.file = path;
        row.size = FileSize(path);
        if (ProbeAgeFile(path, &listing.own, row.summary) != AgeStatus::kOk) return kContainerNone;
        if (filter.empty()) listing.ageRows.push_back(std::move(row));
        return kContainerBinary;
    }
    std::vector<Row>& rows = listing.rows;
    Row row;
    row.file = path;
    const int kind = ReadContainerHeader(path, row.header);
    // Any other result, such as -1 for an unreadable file or kContainerNone, goes back to the
    // caller with no row added.
    if (kind != kContainerBinary && kind != kContainerText) return kind;
    // The filter is an exact match on the recipient's public password. A mismatch is still a
    // container, so the caller reports nothing.
    if (!filter.empty() && row.header.toPublicPassword != filter) return kind;
    rows.push_back(std::move(row));
    return kind;
}

}  // namespace

int ViewCommand(const Args& args) {
    const ParsedArguments parsed = ParseArguments(args, kOptions);
    // A non-negative status means help was shown or the arguments were wrong, and that status ends
    // the command.
    if (int status = HelpOrUsageError(parsed, kUsage, ""); status >= 0) return status;
    std::vector<std::string> targets = parsed.operands;
    if (targets.empty()) {
        Session session;
        if (!session.Open()) return kExitFailure;
        // With no encrypted-output folder configured, the data folder from the session context is
        // listed instead.
        targets.push_back(session.encryptDir().empty() ? session.context().programDir : session.encryptDir());
    }
    const std::string filter = parsed.Value("to").value_or("");
    Listing listing;
    std::vector<Row>& rows = listing.rows;
    // Whether an age file is the person's own is told with their identity, when they have one.
    if (const std::string programDir = ResolveProgramDir(); !programDir.empty()) {
        // This is loaded before any file is read, because ProbeAgeFile gets listing.own to tell
        // whether an age file is the person's own.
        ReadOwnAgeIdentities(programDir, listing.own.keys);
    }
    int exitStatus = kExitOk;
    for (const std::string& target : targets) {
        struct stat st {};
        if (stat(target.c_str(), &st) != 0) {
            PrintError(CannotOpenMessage(target));
            exitStatus = kExitFailure;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A file named by the person is reported when it cannot be listed; in a folder
            // other files are passed over.
            const int kind = Collect(target, filter, listing);
            if (kind == -1) {
                PrintError(CannotOpenMessage(target));
                exitStatus = kExitFailure;
            } else if (kind == kContainerNone) {
                PrintError("暗号化ファイルではありません｡\r\n'" + target + "'");
                exitStatus = kExitFailure;
            }
            continue;
        }
        std::vector<std::string> names;
        if (DIR* d = opendir(target.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(d);
        }
        // readdir gives names in no fixed order; sorting them by bytes gives the same listing on
        // every run.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const std::string path = WithTrailingSlash(target) + name;
            // stat follows links, so a link to a regular file is read. Collect's result is ignored
            // here.
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Collect(path, filter, listing);
        }
    }
    if (parsed.Has("json")) {
        std::printf("[");
        for (size_t i = 0; i < rows.size(); ++i) {
            const ContainerHeader& h = rows[i].header;
            std::printf("%s\n {\"file\": %s, \"sourceName\": %s, \"title\": %s, \"from\": %s, \"to\": %s, "
                        "\"toPublicPassword\": %s, \"date\": %s, \"time\": %s, \"signer\": %s, \"compressed\": %s}",
                        i ? "," : "", JsonQuoted(rows[i].file).c_str(), JsonQuoted(h.sourceName).c_str(),
                        JsonQuoted(h.title).c_str(), JsonQuoted(h.fromName).c_str(), JsonQuoted(h.toName).c_str(),
                        JsonQuoted(h.toPublicPassword).c_str(), JsonQuoted(h.createdDate).c_str(),
                        JsonQuoted(h.createdTime).c_str(), JsonQuoted(h.signerPublicPassword).c_str(),
                        h.compressed ? "true" : "false");
        }
        // The first age row has no comma only when no container row came before it. For example,
        // one container and one age file print the bracket, the container object, a comma, the age
        // object, then a newline and the closing bracket.
        for (size_t i = 0; i < listing.ageRows.size(); ++i) {
            const AgeRow& row = listing.ageRows[i];
            std::printf("%s\n {\"file\": %s, \"format\": \"age\", \"size\": %lld, \"armoured\": %s, "
                        "\"recipients\": %zu, \"passphrase\": %s, \"forMe\": %s}",
                        rows.empty() && i == 0 ? "" : ",", JsonQuoted(row.file).c_str(),
                        static_cast<long long>(row.size), row.summary.armoured ? "true" : "false",
                        row.summary.recipients, row.summary.passphrase ? "true" : "false",
                        row.summary.forIdentity ? "true" : "false");
        }
        // With no rows at all the output is "[]" and a newline; otherwise the closing bracket
        // stands on its own line.
        std::printf("%s]\n", rows.empty() && listing.ageRows.empty() ? "" : "\n");
        return exitStatus;
    }
    std::printf("ファイル名\t元ファイル名\t文書タイトル\t発信者\t宛先\t作成日\t作成時刻\n");
    for (const auto& row : rows) {
        const ContainerHeader& h = row.header;
        // Tabs and line ends inside a field would break the table: every field is escaped.
        const std::string fields[] = {std::string(PathName(row.file)), h.sourceName, h.title, h.fromName,
                                      h.toName, h.createdDate, h.createdTime};
        std::string line;
        for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + TerminalSafe(field);
        std::printf("%s\n", line.c_str());
    }
    if (!listing.ageRows.empty()) {
        std::printf("\nage ファイル\tサイズ\t受取人の数\t自分宛て\n");
        for (const AgeRow& row : listing.ageRows) {
            // Passphrase is tested first, so a passphrase file shows as such even when forIdentity
            // is set.
            const char* mine = row.summary.passphrase ? "パスフレーズ"
                               : row.summary.forIdentity ? "はい"
                                                         : "いいえ";
            std::printf("%s\t%lld\t%zu\t%s\n", TerminalSafe(std::string(PathName(row.file))).c_str(),
                        static_cast<long long>(row.size), row.summary.recipients, mine);
        }
    }
    return exitStatus;
}

}  // namespace orvekan::cli
