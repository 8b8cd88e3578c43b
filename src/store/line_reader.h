// Reads the lines of a text file made on Windows (CR LF) or by hand (LF), through a small
// fixed buffer, keeping at most a given number of bytes of each line.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "common/file_io.h"

namespace orvekan {

class LineReader {
public:
    enum class Status { Line, End, Failed };

    // `maxLineBytes` bounds the memory a line can take, whatever the file holds.
    LineReader(InFile& in, size_t maxLineBytes) : in_(in), max_(maxLineBytes) {}

    // The next line without its line end: a LF ends a line and one CR right before it is
    // dropped. A last line without line end counts. Bytes of a line beyond the limit are
    // skipped (the kept part never ends inside a CP932 double-byte character) and `LastCut()`
    // says so. `Failed` is a read error, never taken for the end of the file.
    Status Next(std::string& line);
    bool LastCut() const { return cut_; }

private:
    InFile& in_;
    size_t max_;
    std::array<char, 256> buffer_{};
    size_t pos_ = 0;
    size_t end_ = 0;
    bool cut_ = false;
};

}  // namespace orvekan
