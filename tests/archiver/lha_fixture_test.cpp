// Checked-in archives (tests/fixtures/lha/README.md says how each was made): other packers'
// levels and methods, level 3, and damaged or hostile archives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "archiver/lha_extractor.h"
#include "archiver_test_support.h"

namespace orvekan {
namespace {

using testing::FixturePath;
using testing::ListDir;
using testing::ReadFile;
using testing::TempDir;

TEST(LhaFixtures, EachArchiveGivesItsDocumentedOutcome) {
    // The level-0 fixture holds local time as written under TZ=UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* file;
        LhaError expected;
    };
    const std::vector<Case> cases = {
        {"jlha_level0_lh5.lzh", LhaError::None},   {"jlha_level1_lh6.lzh", LhaError::None},
        {"jlha_level2_lh7.lzh", LhaError::None},   {"jlha_level2_lh0.lzh", LhaError::None},
        {"level3_lh5.lzh", LhaError::None},        {"bad_data.lzh", LhaError::BadData},
        {"bad_header_crc.lzh", LhaError::BadHeader}, {"cut_in_data.lzh", LhaError::Truncated},
        {"method_lh1.lzh", LhaError::UnsupportedMethod}, {"traversal_dotdot.lzh", LhaError::BadName},
    };
    const std::string expected = ReadFile(FixturePath("lha/fixture.txt"));
    ASSERT_GT(expected.size(), 1000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string out = dir / "out/";
        ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
        LhaStatus st = ExtractArchive(FixturePath(std::string("lha/") + c.file), out);
        EXPECT_EQ(st.error, c.expected) << st.detail;
        EXPECT_EQ(ListDir(dir.path()), std::set<std::string>{"out"});
        if (c.expected != LhaError::None) {
            EXPECT_TRUE(ListDir(out).empty());
            continue;
        }
        EXPECT_EQ(ListDir(out), std::set<std::string>{"fixture.txt"});
        EXPECT_TRUE(ReadFile(out + "fixture.txt") == expected);
        EXPECT_EQ(testing::FileMtime(out + "fixture.txt"), testing::kFixedTime);
    }
}

}  // namespace
}  // namespace orvekan

namespace orvekan {
namespace {

TEST(LhaFixtures, AFlippedNameByteFailsTheHeaderSumOfEveryLevel) {
    struct Case {
        const char* file;
        size_t nameOffset;  // first byte of the stored name "fixture.txt"
    };
    const std::vector<Case> cases = {
        {"jlha_level0_lh5.lzh", 22},  // level 0: checksum
        {"jlha_level1_lh6.lzh", 22},  // level 1: checksum
        {"jlha_level2_lh7.lzh", 32},  // level 2: header CRC (after the 5-byte CRC header)
        {"level3_lh5.lzh", 40},       // level 3: header CRC (4-byte size fields)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = testing::ReadFile(testing::FixturePath(std::string("lha/") + c.file));
        ASSERT_EQ(bytes.substr(c.nameOffset, 11), "fixture.txt");
        bytes[c.nameOffset] = 'F';
        testing::TempDir dir;
        testing::WriteFile(dir / "a.lzh", bytes);
        const std::string out = dir / "out/";
        ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
        LhaStatus st = ExtractArchive(dir / "a.lzh", out);
        EXPECT_EQ(st.error, LhaError::BadHeader) << st.detail;
        EXPECT_TRUE(testing::ListDir(out).empty());
    }
}

}  // namespace
}  // namespace orvekan
