// The send command: split into words as people write command lines, placeholders replaced
// inside the words, first occurrence only, in the order address, file, title.
#include "mail/send_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvekan {
namespace {

using Words = std::vector<CommandWord>;

// Words split on spaces and tabs, and a quoted stretch joins the word around it, so "\"a b\"c"
// becomes the single word "a bc". The flag records whether any quote appeared in the word; this
// holds even for an empty pair, or for an unclosed quote that runs to the end of the line.
TEST(SendCommand, SplitsOnBlanksAndGroupsQuotes) {
    struct Case {
        std::string line;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"mailer", {{"mailer", false}}},
        {"  mailer   -s  x ", {{"mailer", false}, {"-s", false}, {"x", false}}},
        {"\"/opt/my mailer/send\" \"a b\"c d",
         {{"/opt/my mailer/send", true}, {"a bc", true}, {"d", false}}},
        {"x \"\" y", {{"x", false}, {"", true}, {"y", false}}},
        {"x \"unclosed  rest", {{"x", false}, {"unclosed  rest", true}}},
        {"tab\tsep", {{"tab", false}, {"sep", false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

// Substitution runs on the words after the program word in the order address, file, title. Each
// step replaces only the first occurrence, so in "address twice" the second "%%A" stays as it is,
// and usesFile is true only when a "%%F" was found.
TEST(SendCommand, ReplacesTheFirstOccurrenceOfEachPlaceholderInOrder) {
    const SendValues values{"taro@example.jp", "/data/orvekan/mailcry.txt", "会議の件"};
    struct Case {
        const char* name;
        std::string line;
        SendValues values;
        std::string program;
        std::vector<std::string> args;
        bool usesFile;
    };
    // An unquoted word that becomes empty is dropped, while the quoted "%%T" stays as one empty
    // argument. A value holding "%%T" is expanded by the later title step, which then leaves the
    // real "%%T" word untouched.
    const Case cases[] = {
        {"all three",
         "mailer -t %%A -a %%F -s %%T",
         values,
         "mailer",
         {"-t", "taro@example.jp", "-a", "/data/orvekan/mailcry.txt", "-s", "会議の件"},
         true},
        {"address twice",
         "mailer %%A cc:%%A",
         values,
         "mailer",
         {"taro@example.jp", "cc:%%A"},
         false},
        {"no placeholders", "mailer --compose", values, "mailer", {"--compose"}, false},
        {"inside a word", "mailer --to=<%%A>", values, "mailer", {"--to=<taro@example.jp>"}, false},
        {"empty values removed, bare words vanish",
         "mailer %%A \"%%T\" end",
         SendValues{"", "/f", ""},
         "mailer",
         {"", "end"},
         false},
        {"a value holding a later placeholder is replaced by the later step",
         "mailer %%A %%T",
         SendValues{"x%%Ty", "/f", "t"},
         "mailer",
         {"xty", "%%T"},
         false},
        {"program word taken as typed",
         "%%T-mailer %%T",
         values,
         "%%T-mailer",
         {"会議の件"},
         false},
        {"blank template", "   ", values, "", {}, false},
    };
    // The first word is the program, taken as typed even when it holds a placeholder; a blank
    // template gives an empty program and no arguments.
    for (const Case& c : cases) {
        const SendCommand command = ExpandSendCommand(c.line, c.values);
        EXPECT_EQ(command.program, c.program) << c.name;
        EXPECT_EQ(command.args, c.args) << c.name;
        EXPECT_EQ(command.usesFile, c.usesFile) << c.name;
    }
}

// The title is put into a word only after splitting, so quotes, blanks, "$( )" or backquotes in it
// can never add or split words.
TEST(SendCommand, ATitleNeverBecomesMoreThanOneArgument) {
    for (const std::string title :
         {"x\"; rm -rf ~; \"", "a b  c", "$(touch pwned)", "`id` | tee x", "\"", "%%F"}) {
        const SendCommand command =
            ExpandSendCommand("mailer -s \"%%T\" %%F", SendValues{"", "/f", title});
        // The three arguments are "-s", the title and the file path; a title of "%%F" stays as it
        // is, because the file step ran before the title step.
        ASSERT_EQ(command.args.size(), 3u) << title;
        EXPECT_EQ(command.args[1], title);
        EXPECT_EQ(command.args[2], "/f");
    }
    // Long values are not cut.
    const std::string longTitle(400, 'x');
    // A 400-character title passes through whole, so this length is not cut.
    EXPECT_EQ(ExpandSendCommand("m %%T", SendValues{"", "", longTitle}).args,
              std::vector<std::string>{longTitle});
}

}  // namespace
}  // namespace orvekan
