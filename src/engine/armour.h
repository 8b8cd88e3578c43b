// The text armour: a container as lines of 7-bit characters between marker lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace orvekan {

constexpr std::string_view kArmourBegin = "-----BEGIN PRIVACY MESSAGE-----";
constexpr std::string_view kArmourMethod = "---  Method : QX Ver.01.01  ---";
constexpr std::string_view kArmourEnd = "-----END PRIVACY MESSAGE-----";
constexpr size_t kArmourBytesPerLine = 45;

// The heading lines ("   Title : ...", "   To    : ...", "   From  : ...", each with CR LF, each
// only when its value is not empty), as UTF-8.
std::string ArmourHeading(std::string_view title, std::string_view toName,
                          std::string_view fromName);

// Encodes a container file into an armour file. `heading` is UTF-8, written in CP932.
// Status: 0 success; -1 the container cannot be opened or reading it failed; -2 the armour
// cannot be created or writing it failed (the incomplete armour is removed); -3 the heading
// holds a character that CP932 cannot store (nothing is created).
// `now` is the time on the date line (0: the clock's).
int WriteArmour(const std::string& containerPath, const std::string& armourPath,
                std::string_view heading, time_t now = 0);

constexpr int kArmourFileMode = 0;
constexpr int kArmourHeaderMode = 1;

// Finds the frame in a text file and decodes it.
// File mode: writes the container to `containerPath`.
// Header mode: fills `buffer` (at most `bufferSize` bytes, at most the first 256 bytes of the
// container) and stores the count in `delivered`; no file is created.
// Status: 0 success; -1 the armour cannot be opened, reading it failed, or it holds no valid
// frame start; -2 the container cannot be created or writing it failed (removed again).
int ReadArmour(const std::string& armourPath, const std::string& containerPath, int mode,
               uint8_t* buffer = nullptr, size_t bufferSize = 0, size_t* delivered = nullptr);

}  // namespace orvekan
