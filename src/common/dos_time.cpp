/*
 * Packs local times into the 32-bit DOS date-and-time form and back, and reads and sets file
 * modification times through that form. It also formats local dates and times as short texts.
 * Every conversion passes through struct tm in local time, so results depend on the process's time
 * zone.
 */
#include "common/dos_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

namespace orvekan {

int32_t TimeToDosDateTime(time_t t) {
    struct tm tm {};
    if (!localtime_r(&t, &tm)) return -1;
    int year = tm.tm_year + 1900;
    // Seven bits hold the year from 1980, so 2107 is the last. For example, 2024-03-15 14:30:45
    // gives date 0x586F and time 0x73D6 (45 s is stored as 22), so 0x586F73D6.
    if (year < 1980 || year > 2107) return -1;
    uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) |
                    (static_cast<uint32_t>(tm.tm_mon + 1) << 5) | static_cast<uint32_t>(tm.tm_mday);
    uint32_t time = (static_cast<uint32_t>(tm.tm_hour) << 11) |
                    (static_cast<uint32_t>(tm.tm_min) << 5) | static_cast<uint32_t>(tm.tm_sec / 2);
    return static_cast<int32_t>((date << 16) | time);
}

time_t DosDateTimeToTime(uint32_t dos) {
    uint32_t date = dos >> 16, time = dos & 0xFFFF;
    struct tm tm {};
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // Five bits of seconds, doubled, can reach 60 or 62, and those are refused here.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59)
        return -1;
    // With -1, mktime decides from the zone whether summer time applies on that date.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

int32_t FileDosDateTime(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -1;
    return TimeToDosDateTime(st.st_mtime);
}

int32_t FileDosDateTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return TimeToDosDateTime(st.st_mtime);
}

bool SetFileDosDateTime(const std::string& path, uint32_t dos) {
    time_t t = DosDateTimeToTime(dos);
    if (t == static_cast<time_t>(-1)) return false;
    struct timespec times[2];
    times[0].tv_sec = t;
    times[0].tv_nsec = 0;
    // Access and modification time both get the same whole second.
    times[1] = times[0];
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string ShortDateText(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string LongTimeText(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace orvekan
