/*
 * Tests OutFile and InFile, with io_faults injecting write or read failures that TearDown clears
 * after each test. The tests check that data survives a round trip in uneven pieces, that a write
 * error sticks and Close reports it, that Failed tells a read error apart from the end of a file,
 * and that Open accepts only regular files or links to them.
 */
#include "common/file_io.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/test_support.h"

namespace orvekan {
namespace {

class FileIoTest : public ::testing::Test {
protected:
    void TearDown() override { io_faults::Reset(); }
    testing::TempDir dir;
};

TEST_F(FileIoTest, SmallReadsAndWritesRoundTrip) {
    std::string data = testing::RandomBytes(300000, 1);
    OutFile out;
    ASSERT_TRUE(out.Create(dir / "a"));
    // Pieces of 37 bytes written and 127 read rarely line up with each other or with a round size;
    // the last write takes only what is left, 300000 - 37 * 8108 = 4 bytes.
    for (size_t i = 0; i < data.size(); i += 37) {
        ASSERT_TRUE(out.Write(data.data() + i, std::min<size_t>(37, data.size() - i)));
    }
    ASSERT_TRUE(out.Close());
    InFile in;
    ASSERT_TRUE(in.Open(dir / "a"));
    std::string back;
    char chunk[127];
    size_t n;
    while ((n = in.Read(chunk, sizeof chunk)) > 0) back.append(chunk, n);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(back, data);
}

TEST_F(FileIoTest, InjectedWriteFaultIsStickyAndReportedByClose) {
    io_faults::FailWritesAfter(1000);
    OutFile out;
    ASSERT_TRUE(out.Create(dir / "a"));
    std::string data(100000, 'x');
    // Its result is left unchecked; the test only needs the fault after 1000 bytes to leave Failed
    // set, refuse later writes and make Close fail.
    out.Write(data.data(), data.size());
    EXPECT_TRUE(out.Failed());
    EXPECT_FALSE(out.Write("y", 1));
    EXPECT_FALSE(out.Close());
}

TEST_F(FileIoTest, FullDiskIsReportedByClose) {
    OutFile out;
    ASSERT_TRUE(out.Create("/dev/full"));
    EXPECT_TRUE(out.Write("abc", 3));  // still buffered
    // Close flushes to /dev/full, whose writes fail for lack of space, so Close is where the loss
    // is reported.
    EXPECT_FALSE(out.Close());
}

TEST_F(FileIoTest, ReadFaultIsNotTheEnd) {
    testing::WriteFile(dir / "a", std::string(200000, 'z'));
    io_faults::FailReadsAfter(70000);
    InFile in;
    ASSERT_TRUE(in.Open(dir / "a"));
    char buf[100];
    size_t total = 0, n;
    while ((n = in.Read(buf, sizeof buf)) == sizeof buf) total += n;
    total += n;
    EXPECT_TRUE(in.Failed());
    EXPECT_LT(total, 200000u);
}

TEST_F(FileIoTest, DirectoriesAreNotOpenedAsFiles) {
    InFile in;
    EXPECT_FALSE(in.Open(dir.path()));
    EXPECT_FALSE(in.Open(dir / "missing"));
}

TEST_F(FileIoTest, OnlyRegularFilesAreOpenedForReading) {
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    testing::WriteFile(dir / "plain", "data");
    ASSERT_EQ(symlink("plain", (dir / "link").c_str()), 0);
    // In a child: a FIFO that blocked the open would hang it, and the guard ends it.
    const pid_t child = fork();
    if (child == 0) {
        int refused = 0;
        for (const char* path : {"fifo", "sock", "", "/dev/null", "/dev/zero"}) {
            InFile in;
            // Names starting with a slash are device paths used as they are; the rest sit in the
            // temporary directory, and all five must be refused.
            refused += !in.Open(path[0] == '/' ? std::string(path) : dir / path);
        }
        InFile plain, link;
        const bool regularOpens = plain.Open(dir / "plain") && link.Open(dir / "link");
        char buf[8];
        const bool readsBlockingly = plain.Read(buf, sizeof buf) == 4 && !plain.Failed();
        _exit(refused == 5 && regularOpens && readsBlockingly ? 0 : 1);
    }
    EXPECT_EQ(testing::WaitGuarded(child), 0);
    close(listener);
}

}  // namespace
}  // namespace orvekan
