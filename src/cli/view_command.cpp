#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "common/display_text.h"
#include "common/file_name.h"
#include "engine/container.h"

namespace orvekan::cli {
namespace {

constexpr const char* kUsage =
    "使い方: orvek view [--to PUBLIC] [--json] [ディレクトリー|ファイル...]\n"
    "  暗号化ファイルのヘッダーを、パスワードなしで一覧表示します。\n"
    "  --to PUBLIC  この公開パスワード宛てのものだけ\n"
    "  --json       JSON で出力\n"
    "  既定のディレクトリー: 設定の暗号化出力場所、なければデータフォルダー\n";

const std::vector<OptionSpec> kOptions = {{"to", 0, true}, {"json", 0, false}, {"help", 'h', false}};

struct Row {
    std::string file;
    ContainerHeader header;
};

// Reads the header of `path` into `rows` when it is a container for `filter` (empty: anyone).
// Returns what ReadContainerHeader said of the file.
int Collect(const std::string& path, const std::string& filter, std::vector<Row>& rows) {
    Row row;
    row.file = path;
    const int kind = ReadContainerHeader(path, row.header);
    if (kind != kContainerBinary && kind != kContainerText) return kind;
    if (!filter.empty() && row.header.toPublicPassword != filter) return kind;
    rows.push_back(std::move(row));
    return kind;
}

}  // namespace

int ViewCommand(const Args& args) {
    const ParsedArguments parsed = ParseArguments(args, kOptions);
    if (int status = HelpOrUsageError(parsed, kUsage, ""); status >= 0) return status;
    std::vector<std::string> targets = parsed.operands;
    if (targets.empty()) {
        Session session;
        if (!session.Open()) return kExitFailure;
        targets.push_back(session.encryptDir().empty() ? session.context().programDir : session.encryptDir());
    }
    const std::string filter = parsed.Value("to").value_or("");
    std::vector<Row> rows;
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
            const int kind = Collect(target, filter, rows);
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
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const std::string path = WithTrailingSlash(target) + name;
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Collect(path, filter, rows);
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
        std::printf("%s]\n", rows.empty() ? "" : "\n");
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
    return exitStatus;
}

}  // namespace orvekan::cli
