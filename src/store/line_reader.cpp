/*
 * Splits an InFile into lines through the fixed buffer, keeping its read position between calls so
 * that each Next continues where the last one stopped.
 */
#include "store/line_reader.h"

#include "common/cp932.h"

namespace orvekan {

LineReader::Status LineReader::Next(std::string& line) {
    line.clear();
    cut_ = false;
    bool overflow = false;
    bool any = false;
    for (;;) {
        if (pos_ == end_) {
            size_t n = in_.Read(buffer_.data(), buffer_.size());
            if (in_.Failed()) return Status::Failed;
            if (n == 0) {
                if (!any) return Status::End;
                break;
            }
            pos_ = 0;
            end_ = n;
        }
        char c = buffer_[pos_++];
        any = true;
        if (c == '\n') break;
        // One byte more than the limit leaves room for the CR of a line that just fits.
        if (line.size() <= max_) {
            line.push_back(c);
        } else {
            overflow = true;
        }
    }
    // With overflow the last kept byte is not the line's last byte, so a CR there is data.
    if (!overflow && !line.empty() && line.back() == '\r') line.pop_back();
    // With a limit of 4, "abcd\r\n" keeps 5 bytes and drops the CR, so it is not cut. "abcde\n"
    // keeps 5 bytes, is cut to 4, and sets `cut_`.
    if (overflow || line.size() > max_) {
        line.resize(Cp932Truncate(line, max_).size());
        cut_ = true;
    }
    return Status::Line;
}

}  // namespace orvekan
