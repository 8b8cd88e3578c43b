#include "common/interrupt_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/file_io.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// In a child process: registers a partial output and a work file, keeps a third file that was
// registered and released, then ends by `signalNumber`.
void RunChildAndSignal(const testing::TempDir& dir, int signalNumber) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InstallInterruptCleanup();
        CleanupRegistration partial(dir / "partial", CleanupAction::kRemove);
        CleanupRegistration work(dir / "work", CleanupAction::kShred);
        CleanupRegistration released(dir / "kept", CleanupAction::kRemove);
        released.Release();
        ::raise(signalNumber);
        _exit(0);  // not reached: the handler ends the process by the signal
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signalNumber);
}

TEST(InterruptCleanupTest, EachSignalRemovesRegisteredFilesAndEndsByTheSignal) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        testing::TempDir dir;
        WriteFile(dir / "partial", "half of an output");
        WriteFile(dir / "work", std::string(10000, 'p'));
        WriteFile(dir / "kept", "not registered any more");
        // A descriptor held open shows what the shredded work file held when its name went.
        const int witness = ::open((dir / "work").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(witness, 0);
        RunChildAndSignal(dir, signalNumber);
        EXPECT_FALSE(FileExists(dir / "partial")) << signalNumber;
        EXPECT_FALSE(FileExists(dir / "work")) << signalNumber;
        std::string left(10000, '\0');
        EXPECT_EQ(::pread(witness, left.data(), left.size(), 0), 10000) << signalNumber;
        ::close(witness);
        EXPECT_EQ(left, std::string(10000, '\xCC')) << signalNumber;
        EXPECT_EQ(ReadFile(dir / "kept"), "not registered any more") << signalNumber;
    }
}

TEST(InterruptCleanupTest, ShredNeverFollowsASymbolicLink) {
    testing::TempDir dir;
    WriteFile(dir / "target", "someone else's file");
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    {
        CleanupRegistration link(dir / "link", CleanupAction::kShred);
        ASSERT_TRUE(link.Active());
        RunInterruptCleanupForTest();
    }
    EXPECT_EQ(ReadFile(dir / "target"), "someone else's file");
    struct stat st {};
    EXPECT_NE(::lstat((dir / "link").c_str(), &st), 0);  // the link itself is gone
}

TEST(InterruptCleanupTest, RegistrationsMoveAndFreeTheirSlots) {
    testing::TempDir dir;
    // Far more registrations over time than there are slots: each one gives its slot back.
    for (int i = 0; i < 1000; ++i) {
        CleanupRegistration first(dir / "a", CleanupAction::kRemove);
        CleanupRegistration moved = std::move(first);
        EXPECT_FALSE(first.Active());
        ASSERT_TRUE(moved.Active()) << i;
    }
    EXPECT_FALSE(CleanupRegistration(std::string(5000, 'x'), CleanupAction::kRemove).Active());
}

}  // namespace
}  // namespace orvekan
