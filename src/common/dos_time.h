// DOS date and time (date in the high 16 bits, time in the low 16 bits, local time, two-second
// resolution), as stored in containers and LHA headers, and the short date / long time texts of
// the Japanese system ("2026/12/12", "9:05:07").
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace orvekan {

// Local time_t -> DOS date and time. Returns -1 for times outside 1980..2107.
int32_t TimeToDosDateTime(time_t t);
// DOS date and time -> time_t (local time). Returns -1 for a value that is not a valid date.
time_t DosDateTimeToTime(uint32_t dos);

// The modification time of the file as DOS date and time, or -1 when it cannot be had.
int32_t FileDosDateTime(int fd);
int32_t FileDosDateTime(const std::string& path);
// Sets access and modification time of the file. False on failure.
bool SetFileDosDateTime(const std::string& path, uint32_t dos);

// "YYYY/MM/DD" and "H:MM:SS" for the given local time.
std::string ShortDateText(time_t t);
std::string LongTimeText(time_t t);

}  // namespace orvekan
