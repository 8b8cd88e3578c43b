// Inputs that are not regular files, or not containers, end with a message instead of a hang or
// silence.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/orvek_cli_fixture.h"

namespace orvekan {
namespace {

using OrvekSpecialFilesTest = OrvekCliTest;

TEST_F(OrvekSpecialFilesTest, AFifoOrAFolderIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo((work + "f.cry").c_str(), 0600), 0);
    mkdir((work + "folder.cry").c_str(), 0700);
    const std::string notRegular = "通常のファイルではありません";
    for (const char* name : {"f.cry", "folder.cry", "/dev/zero"}) {
        const std::vector<std::vector<std::string>> runs = {
            {"decrypt", "--password-file", "pw", "-o", "out", name},
            {"encrypt", "-r", pub, "-o", "out", name},
        };
        for (const auto& args : runs) {
            Result r = Run(args);
            EXPECT_EQ(r.exit, 1) << args[0] << " " << name << r.err;
            EXPECT_NE(r.err.find(notRegular), std::string::npos) << args[0] << " " << name << r.err;
        }
    }
    // A FIFO named to view; in a folder listing it is passed over.
    Result named = Run({"view", "f.cry"});
    EXPECT_EQ(named.exit, 1) << named.err;
    EXPECT_NE(named.err.find(notRegular), std::string::npos) << named.err;
    EXPECT_EQ(Run({"view", "."}).exit, 0);
}

TEST_F(OrvekSpecialFilesTest, ViewOfANamedFileThatIsNoContainerSaysSo) {
    WriteFile(work + "plain.txt", "just text");
    WriteFile(work + "a.txt", "x");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "a.txt"}).exit, 0);
    Result r = Run({"view", "a.CRY", "plain.txt"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("暗号化ファイルではありません｡\n'plain.txt'"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("a.CRY"), std::string::npos);  // the container is still listed
    Result missing = Run({"view", "none.CRY"});
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(missing.err.find("ファイルがオープンできません。"), std::string::npos) << missing.err;
    // A container for someone else is no error, only filtered out.
    EXPECT_EQ(Run({"view", "--to", "ABCDEFGH", "a.CRY"}).exit, 0);
}

TEST_F(OrvekSpecialFilesTest, DecryptOfInputsThatAreNoContainersNamesThemWithoutAskingForThePassword) {
    WriteFile(work + "plain.txt", "just text");
    Result r = Run({"decrypt", "none.CRY", "plain.txt"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("ファイルがオープンできません。\n'none.CRY'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ファイルの種類が違います。\n'plain.txt'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("パスワード"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvekan
