#include "common/durable_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "common/file_io.h"
#include "support/recording_calls.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::RecordingCalls;
using testing::StagedFilesIn;
using testing::WriteFile;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

bool Write(DurableOutput& output, const std::string& bytes) {
    return output.file().Write(bytes.data(), bytes.size());
}

TEST(DurableOutput, CommitPutsTheWholeFileInPlaceAndNothingElse) {
    testing::TempDir dir;
    WriteFile(dir / "out.txt", "old content");
    DurableOutput output;
    ASSERT_TRUE(output.Create(dir / "out.txt"));
    ASSERT_TRUE(Write(output, std::string(100000, 'n')));
    // Until the commit the old file stays whole, and the staged one is its owner's alone.
    const std::vector<std::string> staged = StagedFilesIn(dir.path());
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_EQ(ModeOf(dir / staged[0]), 0600u);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "old content");
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(output.error(), DurableError::kNone);
    EXPECT_EQ(ReadFile(dir / "out.txt"), std::string(100000, 'n'));
    EXPECT_EQ(ModeOf(dir / "out.txt"), NewFileMode());
    EXPECT_TRUE(StagedFilesIn(dir.path()).empty());
    // A mode given is the mode the file gets.
    DurableOutput privateOutput;
    ASSERT_TRUE(privateOutput.Create(dir / "private", 0600));
    ASSERT_TRUE(Write(privateOutput, "x"));
    ASSERT_TRUE(privateOutput.Commit());
    EXPECT_EQ(ModeOf(dir / "private"), 0600u);
}

TEST(DurableOutput, ALinkAtTheFinalNameIsReplacedNeverFollowed) {
    testing::TempDir dir;
    WriteFile(dir / "victim", "someone's file");
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "out").c_str()), 0);
    DurableOutput output;
    ASSERT_TRUE(output.Create(dir / "out"));
    ASSERT_TRUE(Write(output, "new"));
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(ReadFile(dir / "victim"), "someone's file");
    struct stat st {};
    ASSERT_EQ(lstat((dir / "out").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(dir / "out"), "new");
}

// A name taken by a device, a FIFO or a folder is never replaced: the output fails instead.
TEST(DurableOutput, OnlyAFileOrALinkIsReplaced) {
    testing::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
    for (const std::string& path : {dir / "fifo", dir / "folder", std::string("/dev/full")}) {
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        DurableOutput output;
        EXPECT_FALSE(output.Create(path)) << path;
        EXPECT_EQ(output.error(), DurableError::kCannotCreate) << path;
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << path;
        EXPECT_EQ(after.st_mode, before.st_mode) << path;
    }
    EXPECT_TRUE(StagedFilesIn(dir.path()).empty());
}

TEST(DurableOutput, WhatIsNotCommittedLeavesNoTrace) {
    testing::TempDir dir;
    WriteFile(dir / "kept", "as it was");
    {
        DurableOutput dropped;  // ends without a commit
        ASSERT_TRUE(dropped.Create(dir / "kept"));
        ASSERT_TRUE(Write(dropped, "half"));
    }
    DurableOutput discarded;
    ASSERT_TRUE(discarded.Create(dir / "kept"));
    ASSERT_TRUE(Write(discarded, "half"));
    discarded.Discard();
    EXPECT_FALSE(discarded.Commit());
    EXPECT_EQ(ReadFile(dir / "kept"), "as it was");
    EXPECT_TRUE(StagedFilesIn(dir.path()).empty());
    // No folder, no output.
    DurableOutput nowhere;
    EXPECT_FALSE(nowhere.Create(dir / "missing/out"));
    EXPECT_EQ(nowhere.error(), DurableError::kCannotCreate);
}

// Each step's failure fails the commit with its own error, leaves the final name as it was and
// removes the staged file; a full disk is told apart from other write errors wherever it
// happens.
TEST(DurableOutput, FailuresAreToldAndLeaveTheFinalNameAlone) {
    const struct {
        const char* what;
        int64_t writeBudget;
        int writeError;
        int createError;
        bool renameFails;
        DurableError expected;
    } cases[] = {
        {"disk full at once", 0, ENOSPC, 0, false, DurableError::kDiskFull},
        {"disk full part way", 70000, ENOSPC, 0, false, DurableError::kDiskFull},
        {"quota exhausted", 1000, EDQUOT, 0, false, DurableError::kDiskFull},
        {"a bad sector", 1000, EIO, 0, false, DurableError::kCannotWrite},
        {"no room for the staged file", -1, 0, ENOSPC, false, DurableError::kDiskFull},
        {"no permission in the folder", -1, 0, EACCES, false, DurableError::kCannotCreate},
        {"the rename fails", -1, 0, 0, true, DurableError::kCannotCommit},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        WriteFile(dir / "out", "the old file");
        RecordingCalls calls;
        if (c.writeBudget >= 0) calls.FailWritesAfter(c.writeBudget, c.writeError);
        calls.failCreate = c.createError;
        if (c.renameFails) calls.failRenameTo = "out";
        ScopedFileSystemCalls use(calls);
        DurableOutput output;
        if (output.Create(dir / "out")) {
            Write(output, std::string(200000, 'w'));
            EXPECT_FALSE(output.Commit()) << c.what;
        }
        EXPECT_EQ(output.error(), c.expected) << c.what;
        EXPECT_EQ(output.DiskFull(), c.expected == DurableError::kDiskFull) << c.what;
        EXPECT_EQ(ReadFile(dir / "out"), "the old file") << c.what;
        EXPECT_TRUE(StagedFilesIn(dir.path()).empty()) << c.what;
    }
}

TEST(DurableOutput, CommitRunsWriteSyncModeRenameThenSyncsTheFolder) {
    testing::TempDir dir;
    RecordingCalls calls;
    {
        ScopedFileSystemCalls use(calls);
        DurableOutput output;
        ASSERT_TRUE(output.Create(dir / "out"));
        output.SetModificationTime(1000000000);
        ASSERT_TRUE(Write(output, "data"));
        ASSERT_TRUE(output.Commit());
    }
    EXPECT_EQ(calls.Events(), (std::vector<std::string>{"open <staged> create", "write <staged>", "fsync <staged>",
                                                        "chmod <staged>", "rename <staged> out", "fsync-folder"}));
    struct stat st {};
    ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
}

// What a SIGKILL or a power loss left is removed by the next output made in that folder: only
// the user's own regular files of exactly the staged pattern, never one this process is writing.
TEST(DurableOutput, TheNextOutputRemovesTheUsersLeftoversOnly) {
    testing::TempDir dir;
    const std::string leftover = std::string(DurableOutput::kStagedPrefix) + "0123456789ab";
    const std::vector<std::string> notOurs = {
        std::string(DurableOutput::kStagedPrefix) + "0123456789a",    // one short
        std::string(DurableOutput::kStagedPrefix) + "0123456789abc",  // one long
        std::string(DurableOutput::kStagedPrefix) + "0123456789AB",   // not our letters
        "x" + leftover,
    };
    WriteFile(dir / leftover, "plain text left by a killed run");
    for (const std::string& name : notOurs) WriteFile(dir / name, "someone's");
    const std::string linkName = std::string(DurableOutput::kStagedPrefix) + "link00000000";
    ASSERT_EQ(symlink((dir / "x").c_str(), (dir / linkName).c_str()), 0);
    const std::string folderName = std::string(DurableOutput::kStagedPrefix) + "folder000000";
    ASSERT_EQ(mkdir((dir / folderName).c_str(), 0700), 0);
    const std::string othersName = std::string(DurableOutput::kStagedPrefix) + "others000000";
    WriteFile(dir / othersName, "another user's");
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir / othersName).c_str(), 65534, 65534), 0);
    }

    DurableOutput first;
    ASSERT_TRUE(first.Create(dir / "a"));
    EXPECT_FALSE(FileExists(dir / leftover));
    for (const std::string& name : notOurs) EXPECT_TRUE(FileExists(dir / name)) << name;
    EXPECT_TRUE(FileExists(dir / linkName));
    EXPECT_TRUE(FileExists(dir / folderName));
    if (root) {
        EXPECT_TRUE(FileExists(dir / othersName));
    }
    // A second output in the same folder leaves the first one's staged file alone.
    ASSERT_TRUE(Write(first, "first"));
    DurableOutput second;
    ASSERT_TRUE(second.Create(dir / "b"));
    ASSERT_TRUE(Write(second, "second"));
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadFile(dir / "a"), "first");
    EXPECT_EQ(ReadFile(dir / "b"), "second");
}

// Two processes writing into one folder at once (two runs of the tool, say): the staged file of
// the one still writing is no leftover to the other, even once its writing is closed and only
// the rename is to come; the staged file of a process that died is.
TEST(DurableOutput, AnotherLivingProcesssStagedFileIsNoLeftover) {
    testing::TempDir dir;
    for (const bool dies : {false, true}) {
        SCOPED_TRACE(dies ? "the writer died" : "the writer lives");
        const std::string target = dir / (dies ? "dead" : "alive");
        int ready[2];
        int go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DurableOutput output;
            char byte = 0;
            const bool staged = output.Create(target) && Write(output, "the other run's") && output.Close();
            if (write(ready[1], staged ? "y" : "n", 1) != 1) _exit(3);
            if (dies) _exit(0);  // as a killed run: the staged file stays behind, unlocked
            if (read(go[0], &byte, 1) != 1) _exit(4);
            _exit(output.Commit() ? 0 : 5);
        }
        char staged = 0;
        ASSERT_EQ(read(ready[0], &staged, 1), 1);
        ASSERT_EQ(staged, 'y');
        if (dies) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        ASSERT_EQ(StagedFilesIn(dir.path()).size(), 1u);

        DurableOutput mine;
        ASSERT_TRUE(mine.Create(dir / "mine"));
        ASSERT_TRUE(Write(mine, "mine"));
        EXPECT_EQ(StagedFilesIn(dir.path()).size(), dies ? 1u : 2u);
        ASSERT_TRUE(mine.Commit());

        if (!dies) {
            ASSERT_EQ(write(go[1], "g", 1), 1);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(ReadFile(target), "the other run's");
        } else {
            EXPECT_FALSE(FileExists(target));
        }
        EXPECT_TRUE(StagedFilesIn(dir.path()).empty());
        for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    }
}

TEST(DurableOutput, StagedNamesAreRecognisedExactly) {
    EXPECT_TRUE(IsStagedName(".orvekan-part-0123456789az"));
    EXPECT_FALSE(IsStagedName(".orvekan-part-0123456789a"));
    EXPECT_FALSE(IsStagedName(".orvekan-part-0123456789a-"));
    EXPECT_FALSE(IsStagedName("orvekan-part-0123456789az"));
    EXPECT_FALSE(IsStagedName(""));
}

}  // namespace
}  // namespace orvekan
