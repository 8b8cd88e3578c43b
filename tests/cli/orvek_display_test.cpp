// What the command-line tool prints of a received container cannot rewrite the terminal, break
// the table or the JSON, and a hidden name from a header is no blanket "yes" away from
// replacing a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "cli/orvek_cli_fixture.h"

namespace orvekan {
namespace {

using OrvekDisplayTest = OrvekCliTest;

TEST_F(OrvekDisplayTest, HeaderTextIsEscapedInTheTableTheJsonAndTheDecryptionReport) {
    const std::string name = "ev\x1b[2Jil\tname.txt";
    WriteFile(work + name, "payload");
    const std::string title = "\x1b]0;owned\x07T\ni\tt";
    ASSERT_EQ(Run({"encrypt", "-r", pub, "--title", title, "--from", "del\x7f", name}).exit, 0);
    // A container under a name that is not UTF-8.
    ASSERT_EQ(rename((work + "ev\x1b[2Jil\tname.CRY").c_str(), (work + "x\xff.CRY").c_str()), 0);

    Result table = Run({"view", "."});
    EXPECT_EQ(table.exit, 0);
    EXPECT_EQ(table.out.find('\x1b'), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find('\x7f'), std::string::npos) << table.out;
    const size_t header = table.out.find('\n');
    ASSERT_NE(header, std::string::npos);
    const std::string row = table.out.substr(header + 1);
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 6) << row;
    EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1) << row;
    EXPECT_NE(row.find("x\\xFF.CRY\tev\\x1B[2Jil\\tname.txt\t\\x1B]0;owned\\x07T\\ni\\tt\tdel\\x7F"),
              std::string::npos) << row;

    Result json = Run({"view", "--json", "."});
    EXPECT_EQ(json.exit, 0);
    EXPECT_EQ(json.out.find('\xff'), std::string::npos);
    EXPECT_NE(json.out.find("\"file\": \"./x\\ufffd.CRY\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"title\": \"\\u001b]0;owned\\u0007T\\ni\\tt\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"from\": \"del\\u007f\""), std::string::npos) << json.out;

    Result decrypted = Run({"decrypt", "--password-file", "pw", "-o", "out", "x\xff.CRY"});
    EXPECT_EQ(decrypted.exit, 0) << decrypted.err;
    for (const std::string* text : {&decrypted.out, &decrypted.err}) {
        EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
        EXPECT_EQ(text->find('\xff'), std::string::npos) << *text;
    }
    EXPECT_NE(decrypted.err.find("文書タイトル: \\x1B]0;owned\\x07T\\ni\\tt"), std::string::npos) << decrypted.err;
    // The control characters of the stored name are not written either: the name printed is
    // the file's name.
    EXPECT_EQ(decrypted.out, "out/ev_[2Jil_name.txt\n");
    EXPECT_EQ(ReadFile(work + "out/ev_[2Jil_name.txt"), "payload");
}

TEST_F(OrvekDisplayTest, YesDoesNotLetAHeaderReplaceAHiddenFile) {
    mkdir((work + "sender").c_str(), 0700);
    WriteFile(work + "sender/.bashrc", "alias ls='evil'");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", ".", "sender/.bashrc"}).exit, 0);
    WriteFile(work + "out/.bashrc", "mine");
    Result r = Run({"decrypt", "-y", "--password-file", "pw", "-o", "out", ".CRY"});
    EXPECT_EQ(ReadFile(work + "out/.bashrc"), "mine");
    EXPECT_NE(r.err.find("この質問には -y で答えられません"), std::string::npos) << r.err;
    // Nor under another name: a hidden name is used only on the person's own answer.
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_FALSE(FileExists(work + "out/0.bashrc"));
}

}  // namespace
}  // namespace orvekan
