/*
 * Checks one archiver command line strictly and sends it to the packer, renamer or extractor.
 * ParseArchiverCommand walks a string_view using TakeQuoted and TakeLiteral, each of which
 * consumes its match from the front only when it succeeds, and it rejects any leftover text.
 * ExecuteArchiverCommand turns a rejected line into a BadCommand status, and RunArchiverCommand
 * reduces that status to an exit code.
 */
#include "archiver/archiver_command.h"

#include <string_view>

#include "archiver/lha_extractor.h"
#include "archiver/lha_renamer.h"
#include "archiver/lha_writer.h"

namespace orvekan {
namespace {

// Reads `"text"` at the front of `rest`: non-empty, no quote or control character inside.
bool TakeQuoted(std::string_view& rest, std::string* out) {
    // A lone quote and an empty pair "" are both rejected: for "" the closing quote is at index 1.
    if (rest.size() < 2 || rest[0] != '"') return false;
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos || close == 1) return false;
    std::string_view text = rest.substr(1, close - 1);
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    *out = std::string(text);
    rest.remove_prefix(close + 1);
    return true;
}

bool TakeLiteral(std::string_view& rest, std::string_view literal) {
    if (rest.substr(0, literal.size()) != literal) return false;
    rest.remove_prefix(literal.size());
    return true;
}

}  // namespace

std::optional<ArchiverCommand> ParseArchiverCommand(const std::string& commandLine) {
    std::string_view rest(commandLine);
    ArchiverCommand cmd;
    // The verb is one character followed by a single space, so a line holding only "a" fails at
    // this check.
    if (rest.size() < 2 || rest[1] != ' ') return std::nullopt;
    cmd.verb = rest[0];
    rest.remove_prefix(2);
    if (!TakeQuoted(rest, &cmd.archive)) return std::nullopt;
    switch (cmd.verb) {
        case 'a':
            if (!TakeLiteral(rest, " ") || !TakeQuoted(rest, &cmd.operand) || !rest.empty()) return std::nullopt;
            return cmd;
        case 'e':
            if (!TakeLiteral(rest, " ") || !TakeQuoted(rest, &cmd.operand) || !rest.empty()) return std::nullopt;
            // TakeQuoted never yields an empty operand, so back() always has a character to read.
            if (cmd.operand.back() != '/') return std::nullopt;
            return cmd;
        case 'n':
            // NAME is the unquoted remainder of the line; it may contain blanks but must not be
            // empty.
            if (!TakeLiteral(rest, " *.* -gr") || rest.empty()) return std::nullopt;
            for (unsigned char c : rest)
                if (c < 0x20 || c == 0x7F) return std::nullopt;
            cmd.operand = std::string(rest);
            return cmd;
        default:
            return std::nullopt;
    }
}

LhaStatus ExecuteArchiverCommand(const std::string& commandLine) {
    std::optional<ArchiverCommand> cmd = ParseArchiverCommand(commandLine);
    if (!cmd) return LhaStatus::Fail(LhaError::BadCommand, "not an accepted command line");
    switch (cmd->verb) {
        case 'a': return PackFile(cmd->archive, cmd->operand);
        case 'n': return RenameEntry(cmd->archive, cmd->operand);
        case 'e': return ExtractArchive(cmd->archive, cmd->operand);
    }
    return LhaStatus::Fail(LhaError::BadCommand, "unknown command");
}

int RunArchiverCommand(const std::string& commandLine) {
    return ExecuteArchiverCommand(commandLine).ok() ? 0 : 1;
}

}  // namespace orvekan
