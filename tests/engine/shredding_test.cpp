#include "engine/shredding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_io.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::WriteFile;

TEST(ShredFile, DeletesFilesOfAnySize) {
    testing::TempDir dir;
    for (size_t size : {0, 1, 255, 256, 600, 300000}) {
        WriteFile(dir / "f", testing::RandomBytes(size, 1));
        EXPECT_EQ(ShredFile(0, dir / "f"), 0) << size;
        EXPECT_FALSE(FileExists(dir / "f"));
    }
}

TEST(ShredFile, OverwritesInPlaceBeforeDeleting) {
    // A second name for the same file shows what the overwrite left in its blocks.
    testing::TempDir dir;
    WriteFile(dir / "f", std::string(600, 'p'));
    ASSERT_EQ(link((dir / "f").c_str(), (dir / "witness").c_str()), 0);
    EXPECT_EQ(ShredFile(0, dir / "f"), 0);
    EXPECT_EQ(ReadFile(dir / "witness"), std::string(600, '\xCC'));  // same length, all 0xCC
}

TEST(ShredFile, AsksInModeOne) {
    testing::TempDir dir;
    WriteFile(dir / "f", "secret");
    testing::ScriptedPrompt prompt;
    prompt.Queue(PromptAnswer::No);
    EXPECT_EQ(ShredFile(1, dir / "f", &prompt), 1);
    EXPECT_EQ(ReadFile(dir / "f"), "secret");
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].text, "ファイルを裁断します｡よろしいですか？\r\n'" + dir / "f" + "'");
    EXPECT_EQ(prompt.shown()[0].caption, "確認");
    EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompt.shown()[0].buttons, PromptButtons::YesNo);

    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(ShredFile(1, dir / "f", &prompt), 0);
    EXPECT_FALSE(FileExists(dir / "f"));
    // A missing file: the question comes first, the failure after the Yes.
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(ShredFile(1, dir / "missing", &prompt), -1);
    EXPECT_EQ(prompt.shown().size(), 3u);
}

TEST(ShredFile, TouchesNothingButTheNamedRegularFile) {
    testing::TempDir dir;
    WriteFile(dir / "target", "keep me");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(ShredFile(0, dir / "link"), -1);
    EXPECT_EQ(ReadFile(dir / "target"), "keep me");
    EXPECT_TRUE(FileExists(dir / "link"));
    EXPECT_EQ(ShredFile(0, dir.path()), -1);
    EXPECT_EQ(ShredFile(0, dir / "missing"), -1);
    EXPECT_EQ(ShredFile(0, "/dev/null"), -1);
    // A path far longer than 255 bytes works.
    std::string deep = dir.path();
    for (int i = 0; i < 3; ++i) {
        deep += std::string(120, 'd') + "/";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    WriteFile(deep + "f", "x");
    EXPECT_EQ(ShredFile(0, deep + "f"), 0);
    EXPECT_FALSE(FileExists(deep + "f"));
}

// Runs as an unprivileged user (scripts/test.sh runs the *Permissions* tests again that way):
// root may remove anything, so these rules cannot show for root.
TEST(ShredFilePermissions, AFileThatCannotBeRemovedIsNotOverwritten) {
    if (geteuid() == 0) GTEST_SKIP() << "needs an unprivileged user; scripts/test.sh runs it as one";
    testing::TempDir dir;
    ASSERT_EQ(mkdir((dir / "locked").c_str(), 0700), 0);
    WriteFile(dir / "locked/f", "the only copy");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0500), 0);  // the file stays writable, its name does not
    EXPECT_EQ(ShredFile(0, dir / "locked/f"), -1);
    EXPECT_EQ(ReadFile(dir / "locked/f"), "the only copy");
    // A file that cannot be written is refused too.
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0700), 0);
    ASSERT_EQ(chmod((dir / "locked/f").c_str(), 0400), 0);
    EXPECT_EQ(ShredFile(0, dir / "locked/f"), -1);
    EXPECT_EQ(ReadFile(dir / "locked/f"), "the only copy");
    ASSERT_EQ(chmod((dir / "locked/f").c_str(), 0600), 0);
    EXPECT_EQ(ShredFile(0, dir / "locked/f"), 0);
}

}  // namespace
}  // namespace orvekan
