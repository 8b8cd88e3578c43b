/*
 * Checks that a lock taken in a folder turns away a second taker, whether in this process or
 * another, until it is released, moved away from or destroyed. TryAcquire answers Acquired, Busy
 * or Failed, and Held tells whether this object holds the lock.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "store/instance_lock.h"
#include "support/test_support.h"

namespace orvekan::testing {
namespace {

using Result = InstanceLock::Result;

TEST(InstanceLock, ASecondInstanceIsTurnedAwayUntilTheFirstEnds) {
    TempDir dir;
    InstanceLock first;
    ASSERT_EQ(first.TryAcquire(dir.path()), Result::Acquired);
    EXPECT_TRUE(first.Held());
    // Asking again on the holder succeeds rather than reporting Busy.
    EXPECT_EQ(first.TryAcquire(dir.path()), Result::Acquired);

    InstanceLock second;
    EXPECT_EQ(second.TryAcquire(dir.path()), Result::Busy);
    EXPECT_FALSE(second.Held());

    // Another process is turned away as well.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code. _exit ends it without running atexit handlers or
    // flushing stdio inherited from the test process.
    if (child == 0) {
        InstanceLock other;
        _exit(other.TryAcquire(dir.path()) == Result::Busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Once the first releases, the object that was turned away can take the lock.
    first.Release();
    EXPECT_EQ(second.TryAcquire(dir.path()), Result::Acquired);
}

TEST(InstanceLock, MovingKeepsTheLockAndDestructionReleasesIt) {
    TempDir dir;
    {
        InstanceLock a;
        ASSERT_EQ(a.TryAcquire(dir.path()), Result::Acquired);
        // The move leaves `a` empty while the lock stays taken: probe is Busy until `b` is
        // destroyed at the end of the block.
        InstanceLock b = std::move(a);
        EXPECT_FALSE(a.Held());
        EXPECT_TRUE(b.Held());
        InstanceLock probe;
        EXPECT_EQ(probe.TryAcquire(dir.path()), Result::Busy);
    }
    InstanceLock after;
    EXPECT_EQ(after.TryAcquire(dir.path()), Result::Acquired);
}

TEST(InstanceLock, AFolderThatDoesNotExistIsAFailureWithAReason) {
    TempDir dir;
    InstanceLock lock;
    std::string error;
    // A folder that does not exist gives Failed, and the error names the lock file so the reason
    // is visible.
    EXPECT_EQ(lock.TryAcquire(dir / "missing/", &error), Result::Failed);
    EXPECT_NE(error.find("orvekan.lock"), std::string::npos) << error;
    EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace orvekan::testing
