/*
 * Checks conversions between time_t and the packed DOS date-time. Its high 16 bits hold year since
 * 1980, month and day; its low 16 bits hold hour, minute and halved seconds. It also checks the
 * date and time texts, and reading and setting a file's time.
 */
#include "common/dos_time.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvekan {
namespace {

TEST(DosTime, EncodesLocalTimeFields) {
    struct tm tm {};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 12;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    uint32_t dos = static_cast<uint32_t>(TimeToDosDateTime(t));
    EXPECT_EQ(dos >> 16, ((2026u - 1980) << 9) | (12u << 5) | 12u);
    EXPECT_EQ(dos & 0xFFFF, (9u << 11) | (5u << 5) | 3u);  // seconds in 2-second steps
    // The 7 seconds are stored as 3, which reads back as 6, hence t - 1.
    EXPECT_EQ(DosDateTimeToTime(dos), t - 1);
    EXPECT_EQ(ShortDateText(t), "2026/12/12");
    EXPECT_EQ(LongTimeText(t), "9:05:07");
}

TEST(DosTime, OutOfRangeAndInvalid) {
    EXPECT_EQ(TimeToDosDateTime(0), -1);  // 1970 is before the DOS epoch
    EXPECT_EQ(DosDateTimeToTime(0), static_cast<time_t>(-1));  // month 0
}

TEST(DosTime, FileTimeRoundTrip) {
    testing::TempDir dir;
    std::string path = dir / "f";
    testing::WriteFile(path, "x");
    // This is 2001-02-03 04:05:12: a seconds field of 6 stands for 12 seconds.
    uint32_t dos = (uint32_t((2001 - 1980) << 9 | 2 << 5 | 3) << 16) | (4u << 11 | 5u << 5 | 6u);
    ASSERT_TRUE(SetFileDosDateTime(path, dos));
    EXPECT_EQ(static_cast<uint32_t>(FileDosDateTime(path)), dos);
    EXPECT_EQ(FileDosDateTime(dir / "missing"), -1);
}

}  // namespace
}  // namespace orvekan
