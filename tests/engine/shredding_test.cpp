#include "engine/shredding.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_io.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::WriteFile;

TEST(ShredFile, DeletesFilesOfAnySize) {
    testing::TempDir dir;
    for (size_t size : {0, 1, 255, 256, 600, 300000}) {
        WriteFile(dir / "f", testing::RandomBytes(size, 1));
        EXPECT_EQ(ShredFile(0, dir / "f"), ShredResult::kShredded) << size;
        EXPECT_FALSE(FileExists(dir / "f"));
    }
}

TEST(ShredFile, OverwritesInPlaceBeforeDeleting) {
    // A descriptor held open shows what the overwrite left in the file's blocks.
    testing::TempDir dir;
    WriteFile(dir / "f", std::string(600, 'p'));
    const int witness = open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(witness, 0);
    EXPECT_EQ(ShredFile(0, dir / "f"), ShredResult::kShredded);
    std::string left(700, '\0');
    const ssize_t n = pread(witness, left.data(), left.size(), 0);
    close(witness);
    ASSERT_EQ(n, 600);  // same length, all 0xCC
    EXPECT_EQ(left.substr(0, 600), std::string(600, '\xCC'));
}

// The fault this guards against: shredding an input with another name (a backup made with ln)
// overwrote the backup too.
TEST(ShredFile, AFileWithOtherNamesLosesOnlyThisName) {
    testing::TempDir dir;
    ASSERT_EQ(mkdir((dir / "backup").c_str(), 0700), 0);
    WriteFile(dir / "file.txt", "the data other names still hold");
    ASSERT_EQ(link((dir / "file.txt").c_str(), (dir / "backup/file.txt").c_str()), 0);
    EXPECT_EQ(ShredFile(0, dir / "file.txt"), ShredResult::kNameOnlyRemoved);
    EXPECT_FALSE(FileExists(dir / "file.txt"));
    EXPECT_EQ(ReadFile(dir / "backup/file.txt"), "the data other names still hold");
    // The last name left is shredded as usual.
    EXPECT_EQ(ShredFile(0, dir / "backup/file.txt"), ShredResult::kShredded);
    EXPECT_FALSE(FileExists(dir / "backup/file.txt"));
    EXPECT_EQ(NameOnlyRemovedMessage("/a/b.txt"),
              "他の名前（ハードリンク）が残っているため、上書きせずに名前だけ削除しました。\r\n'/a/b.txt'");
}

TEST(ShredFile, AsksInModeOne) {
    testing::TempDir dir;
    WriteFile(dir / "f", "secret");
    testing::ScriptedPrompt prompt;
    prompt.Queue(PromptAnswer::No);
    EXPECT_EQ(ShredFile(1, dir / "f", &prompt), ShredResult::kDeclined);
    EXPECT_EQ(ReadFile(dir / "f"), "secret");
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].text, "ファイルを裁断します｡よろしいですか？\r\n'" + dir / "f" + "'");
    EXPECT_EQ(prompt.shown()[0].caption, "確認");
    EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompt.shown()[0].buttons, PromptButtons::YesNo);

    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(ShredFile(1, dir / "f", &prompt), ShredResult::kShredded);
    EXPECT_FALSE(FileExists(dir / "f"));
    // A missing file: the question comes first, the failure after the Yes.
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(ShredFile(1, dir / "missing", &prompt), ShredResult::kFailed);
    EXPECT_EQ(prompt.shown().size(), 3u);
}

TEST(ShredFile, TouchesNothingButTheNamedRegularFile) {
    testing::TempDir dir;
    WriteFile(dir / "target", "keep me");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(ShredFile(0, dir / "link"), ShredResult::kFailed);
    EXPECT_EQ(ReadFile(dir / "target"), "keep me");
    EXPECT_TRUE(FileExists(dir / "link"));
    EXPECT_EQ(ShredFile(0, dir.path()), ShredResult::kFailed);
    EXPECT_EQ(ShredFile(0, dir / "missing"), ShredResult::kFailed);
    EXPECT_EQ(ShredFile(0, "/dev/null"), ShredResult::kFailed);
    // A path far longer than 255 bytes works.
    std::string deep = dir.path();
    for (int i = 0; i < 3; ++i) {
        deep += std::string(120, 'd') + "/";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    WriteFile(deep + "f", "x");
    EXPECT_EQ(ShredFile(0, deep + "f"), ShredResult::kShredded);
    EXPECT_FALSE(FileExists(deep + "f"));
}

// A file that is not destroyed says why, so the person can be told.
TEST(ShredFile, AFailureNamesItsCause) {
    testing::TempDir dir;
    WriteFile(dir / "target", "keep me");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        ShredFailure failure;
        int error;
    } cases[] = {
        {dir / "missing", ShredFailure::kCannotOpen, ENOENT},
        {dir / "link", ShredFailure::kCannotOpen, ELOOP},
        {dir.path(), ShredFailure::kCannotOpen, EISDIR},
        {dir / "fifo", ShredFailure::kNotRegularFile, 0},
        {"/dev/null", ShredFailure::kNotRegularFile, 0},
    };
    for (const auto& c : cases) {
        const ShredOutcome outcome = ShredFileWithReason(0, c.path);
        EXPECT_EQ(outcome.result, ShredResult::kFailed) << c.path;
        EXPECT_EQ(outcome.failure, c.failure) << c.path;
        EXPECT_EQ(outcome.error, c.error) << c.path;
    }
    EXPECT_EQ(ReadFile(dir / "target"), "keep me");
    const ShredOutcome done = ShredFileWithReason(0, dir / "target");
    EXPECT_EQ(done.result, ShredResult::kShredded);
    EXPECT_EQ(done.failure, ShredFailure::kNone);
}

// Runs as an unprivileged user (scripts/test.sh runs the *Permissions* tests again that way):
// root may remove anything, so these rules cannot show for root.
TEST(ShredFilePermissions, AFileThatCannotBeRemovedIsNotOverwritten) {
    if (geteuid() == 0) GTEST_SKIP() << "needs an unprivileged user; scripts/test.sh runs it as one";
    testing::TempDir dir;
    ASSERT_EQ(mkdir((dir / "locked").c_str(), 0700), 0);
    WriteFile(dir / "locked/f", "the only copy");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0500), 0);  // the file stays writable, its name does not
    EXPECT_EQ(ShredFileWithReason(0, dir / "locked/f").failure, ShredFailure::kFolderForbids);
    EXPECT_EQ(ReadFile(dir / "locked/f"), "the only copy");
    // A file that cannot be written is refused too.
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0700), 0);
    ASSERT_EQ(chmod((dir / "locked/f").c_str(), 0400), 0);
    const ShredOutcome readOnly = ShredFileWithReason(0, dir / "locked/f");
    EXPECT_EQ(readOnly.failure, ShredFailure::kCannotOpen);
    EXPECT_EQ(readOnly.error, EACCES);
    EXPECT_EQ(ReadFile(dir / "locked/f"), "the only copy");
    ASSERT_EQ(chmod((dir / "locked/f").c_str(), 0600), 0);
    EXPECT_EQ(ShredFile(0, dir / "locked/f"), ShredResult::kShredded);
}

}  // namespace
}  // namespace orvekan
