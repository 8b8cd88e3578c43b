// --delete-input removes an input only after its output is in place, and never destroys what
// another name of the same file holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/orvek_cli_fixture.h"
#include "support/recording_calls.h"

namespace orvekan {
namespace {

using OrvekDeleteInputTest = OrvekCliTest;

// The fault this guards against: encrypting file.txt with --delete-input overwrote its hard link
// backup/file.txt with 0xCC bytes.
TEST_F(OrvekDeleteInputTest, AnInputWithOtherNamesLosesOnlyItsOwnName) {
    mkdir((work + "backup").c_str(), 0700);
    WriteFile(work + "file.txt", "the only content");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", work, "file.txt"}).exit, 0);
    ASSERT_EQ(rename((work + "file.CRY").c_str(), (work + "received.CRY").c_str()), 0);
    ASSERT_EQ(link((work + "received.CRY").c_str(), (work + "backup/received.CRY").c_str()), 0);
    ASSERT_EQ(link((work + "file.txt").c_str(), (work + "backup/file.txt").c_str()), 0);
    const std::string note = "他の名前（ハードリンク）が残っているため、上書きせずに名前だけ削除しました。";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input, backup, output;
    } cases[] = {
        {"encrypt", {"encrypt", "-y", "--delete-input", "-r", pub, "-o", "out", "file.txt"}, "file.txt",
         "backup/file.txt", "out/file.CRY"},
        {"decrypt", {"decrypt", "-y", "--delete-input", "--password-file", "pw", "-o", "out", "received.CRY"},
         "received.CRY", "backup/received.CRY", "out/file.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = ReadFile(work + c.backup);
        const Result r = Run(c.args);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.err.find(note + "\n'" + c.input + "'"), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(work + c.input));
        EXPECT_EQ(ReadFile(work + c.backup), before);
        EXPECT_TRUE(FileExists(work + c.output));
    }
    EXPECT_EQ(ReadFile(work + "out/file.txt"), "the only content");
    EXPECT_TRUE(testing::StagedFilesIn(work + "out/").empty());
}

}  // namespace
}  // namespace orvekan
