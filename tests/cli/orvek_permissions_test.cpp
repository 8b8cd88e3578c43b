// Permission rules through the command-line tool. Root may do anything, so these run as an
// unprivileged user (scripts/permission-tests.sh) and skip under root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/orvek_cli_fixture.h"

namespace orvekan {
namespace {

// Root ignores permission bits, so these checks only mean something for an unprivileged user.
class OrvekPermissionsTest : public OrvekCliTest {
protected:
    void SetUp() override {
        // The skip comes before the base SetUp, so nothing is created for a skipped test.
        if (geteuid() == 0) GTEST_SKIP() << "needs an unprivileged user; scripts/test.sh runs it as one";
        OrvekCliTest::SetUp();
    }
};

TEST_F(OrvekPermissionsTest, AnInputThatCannotBeRemovedIsLeftWholeAndTheFailureReported) {
    mkdir((work + "ro").c_str(), 0700);
    WriteFile(work + "ro/doc.bin", "the only copy");
    // The container is made while `ro` is still writable, so the decrypt half has an input inside
    // the folder.
    ASSERT_EQ(Run({"encrypt", "-r", pub, "-o", "ro", "ro/doc.bin"}).exit, 0);
    const std::string container = ReadFile(work + "ro/doc.CRY");
    // A folder at 0500 can be read but not written, so the names in it cannot be removed and
    // `--delete-input` must fail.
    chmod((work + "ro").c_str(), 0500);

    Result e = Run({"encrypt", "--delete-input", "-r", pub, "-o", "out", "ro/doc.bin"});
    EXPECT_EQ(e.exit, 1) << e.err;
    EXPECT_NE(e.err.find("ファイルを裁断できません｡"), std::string::npos) << e.err;
    EXPECT_EQ(ReadFile(work + "ro/doc.bin"), "the only copy");
    // The output is written before the input is removed, so it survives the failed removal.
    EXPECT_TRUE(FileExists(work + "out/doc.CRY"));  // the container stays

    Result d = Run({"decrypt", "--delete-input", "--password-file", "pw", "-o", "out", "ro/doc.CRY"});
    EXPECT_EQ(d.exit, 1) << d.err;
    EXPECT_NE(d.err.find("ファイルを裁断できません｡"), std::string::npos) << d.err;
    EXPECT_EQ(ReadFile(work + "ro/doc.CRY"), container);
    EXPECT_EQ(ReadFile(work + "out/doc.bin"), "the only copy");
    // Write permission comes back so the temporary folder can be cleaned up.
    chmod((work + "ro").c_str(), 0700);
}

TEST_F(OrvekPermissionsTest, UnreadableInputsAndUnwritableFoldersEndWithAMessage) {
    WriteFile(work + "secret.bin", "x");
    ASSERT_EQ(Run({"encrypt", "-r", pub, "secret.bin"}).exit, 0);
    // Mode 0 makes both files unreadable, so every command in the table fails on opening its input
    // and ends with 1.
    chmod((work + "secret.bin").c_str(), 0);
    chmod((work + "secret.CRY").c_str(), 0);
    mkdir((work + "ro").c_str(), 0500);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"encrypt", "-y", "-r", pub, "-o", "out", "secret.bin"}, "ファイルがオープンできません。"},
        {{"decrypt", "--password-file", "pw", "-o", "out", "secret.CRY"}, "ファイルがオープンできません。"},
        {{"view", "secret.CRY"}, "ファイルがオープンできません。"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exit, 1) << c.args[0] << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << r.err;
    }
    // The container becomes readable again, so the only remaining failure is the output folder
    // that cannot be written. Only a non-empty message is checked.
    chmod((work + "secret.CRY").c_str(), 0600);
    Result d = Run({"decrypt", "--password-file", "pw", "-o", "ro", "secret.CRY"});
    EXPECT_EQ(d.exit, 1) << d.err;
    EXPECT_FALSE(d.err.empty());
    chmod((work + "ro").c_str(), 0700);
}

}  // namespace
}  // namespace orvekan
