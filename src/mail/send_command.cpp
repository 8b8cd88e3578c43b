/*
 * Turns a send command template into a program and an argument list. SplitCommandLine cuts the
 * template into words, and ExpandSendCommand takes the first word as the program. It then
 * substitutes the address, file and title into the remaining words, so a value never changes where
 * a word begins or ends. Unquoted words that end up empty are dropped.
 */
#include "mail/send_command.h"

namespace orvekan {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Replaces the first occurrence of `placeholder` in the words; false when there is none.
bool ReplaceFirst(std::vector<CommandWord>& words, const std::string& placeholder,
                  const std::string& value) {
    for (CommandWord& word : words) {
        const size_t at = word.text.find(placeholder);
        if (at == std::string::npos) continue;
        // Only the first occurrence within that first matching word is replaced; any later one
        // stays.
        word.text.replace(at, placeholder.size(), value);
        return true;
    }
    return false;
}

}  // namespace

std::vector<CommandWord> SplitCommandLine(const std::string& commandLine) {
    std::vector<CommandWord> words;
    CommandWord word;
    bool inWord = false;
    bool inQuotes = false;
    for (char c : commandLine) {
        // A quote begins a word even when nothing follows it, so `a "" b` gives three words, the
        // middle one empty and quoted.
        if (c == '"') {
            inQuotes = !inQuotes;
            inWord = true;
            // The flag stays set after the quote closes, for the rest of the word.
            word.quoted = true;
            continue;
        }
        if (IsBlank(c) && !inQuotes) {
            if (inWord) words.push_back(std::move(word));
            word = CommandWord{};
            inWord = false;
            continue;
        }
        word.text += c;
        inWord = true;
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

SendCommand ExpandSendCommand(const std::string& commandTemplate, const SendValues& values) {
    std::vector<CommandWord> words = SplitCommandLine(commandTemplate);
    SendCommand command;
    if (words.empty()) return command;
    command.program = words.front().text;
    std::vector<CommandWord> args(words.begin() + 1, words.end());

    ReplaceFirst(args, kAddressPlaceholder, values.mailAddress);
    command.usesFile = ReplaceFirst(args, kFilePlaceholder, values.filePath);
    ReplaceFirst(args, kTitlePlaceholder, values.title);

    for (const CommandWord& word : args) {
        // For `send %%A "%%T"` with empty address and title, the empty unquoted address word is
        // dropped and the empty quoted title is kept as an empty argument.
        if (word.text.empty() && !word.quoted) continue;
        command.args.push_back(word.text);
    }
    return command;
}

}  // namespace orvekan
