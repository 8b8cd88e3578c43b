// The text armour: a container as lines of 7-bit characters between marker lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvekan {

class InFile;

constexpr std::string_view kArmourBegin = "-----BEGIN PRIVACY MESSAGE-----";
constexpr std::string_view kArmourMethod = "---  Method : QX Ver.01.01  ---";
constexpr std::string_view kArmourEnd = "-----END PRIVACY MESSAGE-----";
constexpr size_t kArmourBytesPerLine = 45;

// The heading lines ("   Title : ...", "   To    : ...", "   From  : ...", each with CR LF, each
// only when its value is not empty), as UTF-8.
std::string ArmourHeading(std::string_view title, std::string_view toName,
                          std::string_view fromName);

class OutFile;

// Writes an armour as the container's bytes arrive, in constant memory.
class ArmourWriter {
public:
    explicit ArmourWriter(OutFile& out);
    // Lays out the date line of `now`, the heading (UTF-8, written in CP932) and the frame's
    // start; nothing is written yet. False when the heading holds a character CP932 cannot store.
    bool Begin(std::string_view heading, time_t now);
    void Write(const uint8_t* data, size_t n);
    // The last line and the frame's end. False when a write failed.
    bool Finish();

private:
    static constexpr size_t kFlushSize = 256 * 1024;
    void PutLine(const uint8_t* data, size_t n);
    void Flush();
    OutFile& out_;
    std::string heading_;  // the lines before the frame's data, CP932
    // Encoded text waiting for one large write: room for one more line behind kFlushSize.
    std::vector<char> text_;
    size_t used_ = 0;
    uint8_t line_[kArmourBytesPerLine];
    size_t held_ = 0;
};

// Encodes a container file into an armour file. `heading` is UTF-8, written in CP932.
// Status: 0 success; -1 the container cannot be opened or reading it failed; -2 the armour
// cannot be created or writing it failed (the incomplete armour is removed); -3 the heading
// holds a character that CP932 cannot store (nothing is created).
// `now` is the time on the date line (0: the clock's).
int WriteArmour(const std::string& containerPath, const std::string& armourPath,
                std::string_view heading, time_t now = 0);

// Receives the decoded container bytes; returns false to stop the decoding early.
using ArmourSink = std::function<bool(const uint8_t* data, size_t n)>;

// Finds the frame in a text file and streams the container bytes to `sink` as they are
// decoded. Status: 0 the frame was read (to its end, or until the sink stopped); -1 the armour
// cannot be opened, reading it failed, or it holds no valid frame start.
int DecodeArmour(const std::string& armourPath, const ArmourSink& sink);
// The same from an armour already open, read from where it stands.
int DecodeArmour(InFile& in, const ArmourSink& sink);
// The same reading no more than `readLimit` bytes: a frame not found (or cut) within them is
// taken as none.
int DecodeArmour(InFile& in, const ArmourSink& sink, uint64_t readLimit);
// The same from the `n` bytes at `data`, taken as the whole text.
int DecodeArmour(const uint8_t* data, size_t n, const ArmourSink& sink);

// How much of a text file header mode reads at most: the frame must begin within it.
constexpr uint64_t kArmourHeaderReadLimit = 1024 * 1024;

constexpr int kArmourFileMode = 0;
constexpr int kArmourHeaderMode = 1;

// Finds the frame in a text file and decodes it.
// File mode: writes the container to `containerPath`.
// Header mode: fills `buffer` (at most `bufferSize` bytes, at most the first 256 bytes of the
// container) and stores the count in `delivered`; no file is created. It reads no more than
// kArmourHeaderReadLimit bytes of the armour.
// Status: 0 success; -1 the armour cannot be opened, reading it failed, or it holds no valid
// frame start; -2 the container cannot be created or writing it failed (removed again).
int ReadArmour(const std::string& armourPath, const std::string& containerPath, int mode,
               uint8_t* buffer = nullptr, size_t bufferSize = 0, size_t* delivered = nullptr);

}  // namespace orvekan
