// An interrupt at the password prompt puts the terminal's echo back: orvek runs on a
// pseudo-terminal, and the test sends SIGINT while it waits for the password.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace orvekan {
namespace {

// Reads from `fd` until `text` has appeared; false when the other side closed first or nothing
// came for a long while (a guard against a hang, not a timing check).
bool ReadUntil(int fd, const std::string& text, std::string& seen) {
    while (seen.find(text) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) return false;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
    }
    return true;
}

TEST(OrvekInterrupt, CtrlCAtThePasswordPromptRestoresEcho) {
    testing::TempDir dir;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slaveName = ptsname(master);
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);

    const pid_t child = fork();
    if (child == 0) {
        // The pseudo-terminal becomes the child's controlling terminal and standard streams.
        setsid();
        if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(120);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        execl(ORVEK_BINARY, ORVEK_BINARY, "pubpass", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    const bool prompted = ReadUntil(master, "非公開パスワード: ", seen);
    EXPECT_TRUE(prompted) << seen;
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_FALSE(during.c_lflag & ECHO);  // really at the hidden prompt
    kill(child, SIGINT);
    EXPECT_EQ(testing::WaitGuarded(child), -1);  // ended by the signal
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO);
    close(slave);
    close(master);
}

}  // namespace
}  // namespace orvekan
