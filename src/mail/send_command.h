// The send command: the person's own command line, with the recipient's address, the cipher
// text file and the title put in, started as a program with an argument list.
//
// Title and address come from a received header and the address book, text anybody can put
// there. So the template is split into words first, as people write command lines (blanks
// separate, double quotes group), and the values are put into the words: whatever a title
// holds, it stays inside its word and never reaches a shell.
#pragma once

#include <string>
#include <vector>

namespace orvekan {

// One word of a command line; `quoted` when some of it stood between double quotes.
struct CommandWord {
    std::string text;
    bool quoted = false;
    bool operator==(const CommandWord&) const = default;
};

// Blanks (space, tab) separate words; a double quote opens or closes a quoted part, whose
// blanks belong to the word; the quotes themselves are dropped. An unclosed quote runs to the
// end. A blank-only template has no words.
std::vector<CommandWord> SplitCommandLine(const std::string& commandLine);

constexpr const char* kAddressPlaceholder = "%%A";
constexpr const char* kFilePlaceholder = "%%F";
constexpr const char* kTitlePlaceholder = "%%T";

struct SendValues {
    std::string mailAddress;  // empty: the placeholder is removed
    std::string filePath;     // the cipher text file
    std::string title;        // empty: the placeholder is removed
};

struct SendCommand {
    std::string program;  // empty: nothing to start
    std::vector<std::string> args;
    bool usesFile = false;  // "%%F" was replaced: the cipher text file must exist
};

// Replaces the first "%%A", then the first "%%F", then the first "%%T" of the arguments, each
// search running over the words as the previous step left them; a further occurrence stays as
// it is. The program word is taken as typed. A word that was not quoted and is left empty by
// the removal of a placeholder is no argument at all, as on a typed command line.
SendCommand ExpandSendCommand(const std::string& commandTemplate, const SendValues& values);

}  // namespace orvekan
