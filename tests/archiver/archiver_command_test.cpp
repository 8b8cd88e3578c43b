// The command lines the pipelines issue, parsed strictly: the exact forms work, anything else
// fails without touching a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archiver/archiver_command.h"
#include "archiver_test_support.h"

namespace orvekan {
namespace {

using testing::ListDir;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Each case pairs a line with the verb, archive and operand the parser must return: a quoted path
// with a space and non-ASCII text, the rename form whose new name follows "-gr" unquoted and may
// itself hold quotes (the quotes stay in the operand), and an extract folder ending in "/".
TEST(ArchiverCommand, AcceptedFormsAreParsedExactly) {
    struct Case {
        std::string line;
        char verb;
        std::string archive, operand;
    };
    const std::vector<Case> cases = {
        {"a \"/w/temp.lzh\" \"/home/u/報告 書.txt\"", 'a', "/w/temp.lzh", "/home/u/報告 書.txt"},
        {"n \"/w/temp.lzh\" *.* -gr新しい 名前.txt", 'n', "/w/temp.lzh", "新しい 名前.txt"},
        {"n \"/w/temp.lzh\" *.* -gr\"odd\".txt", 'n', "/w/temp.lzh", "\"odd\".txt"},
        {"e \"/w/temp.lzh\" \"/home/u/出力/\"", 'e', "/w/temp.lzh", "/home/u/出力/"},
    };
    // SCOPED_TRACE prints the line of the case, so a failed assertion points at its input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto cmd = ParseArchiverCommand(c.line);
        ASSERT_TRUE(cmd.has_value());
        EXPECT_EQ(cmd->verb, c.verb);
        EXPECT_EQ(cmd->archive, c.archive);
        EXPECT_EQ(cmd->operand, c.operand);
    }
}

TEST(ArchiverCommand, MalformedLinesAreRefused) {
    // Each line breaks one rule of the exact forms: a missing, extra, empty or unquoted operand, a
    // doubled, leading or trailing space, a tab, an unclosed quote, an uppercase or unknown verb,
    // an embedded newline or carriage return, a rename without "*.* -gr" or with an empty name, or
    // an extract folder without a trailing "/".
    const std::vector<std::string> lines = {
        "",
        "a",
        "a \"x.lzh\"",
        "a x.lzh \"f\"",
        "a \"x.lzh\" f",
        "a \"x.lzh\"  \"f\"",
        "a \"x.lzh\" \"f\" ",
        "a \"x.lzh\" \"f\" \"g\"",
        "a \"\" \"f\"",
        "a \"x.lzh\" \"\"",
        "a \"x.lzh\" \"f",
        "A \"x.lzh\" \"f\"",
        " a \"x.lzh\" \"f\"",
        "x \"x.lzh\" \"f\"",
        "a\t\"x.lzh\" \"f\"",
        "a \"x.lzh\" \"f\nrm\"",
        "n \"x.lzh\" *.* -gr",
        "n \"x.lzh\" *.txt -grn",
        "n \"x.lzh\" -grn",
        "n \"x.lzh\"  *.* -grn",
        "n \"x.lzh\" *.* -g n",
        "n \"x.lzh\" *.* -grn\r",
        "e \"x.lzh\" \"out\"",
        "e \"x.lzh\" \"out\\\"",
        "e \"x.lzh\" \"out/\" ",
        "e \"x.lzh\"",
        "e \"x.lzh\" out/",
    };
    // The folder holds one file before the loop, and the final listing must still show only that
    // file.
    TempDir dir;
    WriteFile(dir / "f", "content");
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseArchiverCommand(line).has_value());
        // A refusal must show at all three layers: parsing gives no value, execution reports
        // BadCommand and the run returns non-zero.
        EXPECT_EQ(ExecuteArchiverCommand(line).error, LhaError::BadCommand);
        EXPECT_NE(RunArchiverCommand(line), 0);
    }
    EXPECT_EQ(ListDir(dir.path()), std::set<std::string>{"f"});
}

TEST(ArchiverCommand, ThePipelineSequenceWorks) {
    // What encryption and decryption do: pack, rename to the stored name, rename to the output
    // name, extract into the output folder.
    TempDir dir;
    const std::string content = testing::TextCorpus(50000, 51);
    WriteFile(dir / "長い名前の入力ファイル.txt", content);
    const std::string archive = "\"" + dir / "temp.lzh" + "\"";
    ASSERT_EQ(RunArchiverCommand("a " + archive + " \"" + dir / "長い名前の入力ファイル.txt" + "\""), 0);
    // Two renames in a row: only the last name may come out of the extraction checked below.
    ASSERT_EQ(RunArchiverCommand("n " + archive + " *.* -gr長い名前.txt"), 0);
    ASSERT_EQ(RunArchiverCommand("n " + archive + " *.* -gr長い名前(1).txt"), 0);
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
    ASSERT_EQ(RunArchiverCommand("e " + archive + " \"" + dir / "out/" + "\""), 0);
    EXPECT_EQ(ListDir(dir / "out"), std::set<std::string>{"長い名前(1).txt"});
    // EXPECT_TRUE on == keeps a failure from printing both 50000-byte strings, which EXPECT_EQ
    // would.
    EXPECT_TRUE(ReadFile(dir / "out/長い名前(1).txt") == content);
    // Failures are non-zero.
    EXPECT_NE(RunArchiverCommand("e \"" + dir / "missing.lzh" + "\" \"" + dir / "out/" + "\""), 0);
    EXPECT_NE(RunArchiverCommand("a " + archive + " \"" + dir / "missing.txt" + "\""), 0);
    // A new name holding "/" is refused like the missing archive and missing input above.
    EXPECT_NE(RunArchiverCommand("n " + archive + " *.* -grbad/name"), 0);
}

}  // namespace
}  // namespace orvekan
