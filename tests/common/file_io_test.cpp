#include "common/file_io.h"

#include <gtest/gtest.h>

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
    out.Write(data.data(), data.size());
    EXPECT_TRUE(out.Failed());
    EXPECT_FALSE(out.Write("y", 1));
    EXPECT_FALSE(out.Close());
}

TEST_F(FileIoTest, FullDiskIsReportedByClose) {
    OutFile out;
    ASSERT_TRUE(out.Create("/dev/full"));
    EXPECT_TRUE(out.Write("abc", 3));  // still buffered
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

}  // namespace
}  // namespace orvekan
