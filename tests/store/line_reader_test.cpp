/*
 * Checks that LineReader splits a file into lines at LF or CR LF. A line longer than the limit is
 * cut without splitting a double-byte character, and LastCut reports the cut. The cases use a
 * limit of 5 bytes, and a read error gives Failed instead of looking like the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_io.h"
#include "store/line_reader.h"
#include "support/test_support.h"

namespace orvekan::testing {
namespace {

struct Read {
    std::vector<std::string> lines;
    std::vector<bool> cut;
};

// Writes the bytes to a fresh file and calls Next until it stops answering Line. Each line is
// collected with its cut flag, so both can be compared as wholes.
Read ReadAll(const std::string& bytes, size_t max) {
    TempDir dir;
    WriteFile(dir / "f", bytes);
    InFile in;
    EXPECT_TRUE(in.Open(dir / "f"));
    LineReader reader(in, max);
    Read r;
    std::string line;
    while (reader.Next(line) == LineReader::Status::Line) {
        r.lines.push_back(line);
        r.cut.push_back(reader.LastCut());
    }
    return r;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<bool> cut;
};

// With a limit of 5: "12345" fits exactly and is not cut. "123456" gives "12345", cut, and the
// rest of that line is dropped, so "z" follows whole. In "1234" plus あ, the fifth byte would be
// あ's lead byte, so only "1234" is kept.
TEST(LineReader, SplitsAndBoundsLines) {
    const Case cases[] = {
        {"CR LF and LF end lines", "ab\r\ncd\nef\r\n", {"ab", "cd", "ef"}, {false, false, false}},
        {"a last line without end counts", "ab\r\ncd", {"ab", "cd"}, {false, false}},
        {"a CR inside a line stays", "a\rb\r\n", {"a\rb"}, {false}},
        {"empty lines are lines", "\r\n\r\nx\r\n", {"", "", "x"}, {false, false, false}},
        {"nothing at all is no line", "", {}, {}},
        {"exactly the limit before CR LF is whole", "12345\r\n", {"12345"}, {false}},
        {"one byte over the limit is cut", "123456\r\nz\r\n", {"12345", "z"}, {true, false}},
        // "1234" then あ (0x82 0xA0) then "x": five bytes would end inside あ.
        {"a cut never splits a double-byte character", "1234\x82\xA0x\r\n", {"1234"}, {true}},
        {"far over the limit", std::string(5000, 'y') + "\nz", {"yyyyy", "z"}, {true, false}},
    };
    for (const Case& c : cases) {
        Read r = ReadAll(c.bytes, 5);
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.cut, c.cut) << c.what;
    }
}

// The line is under the 4096-byte limit, so it would not be cut. The injected read failure must
// show up as Failed, not as a short line or the end of the file.
TEST(LineReader, ReadErrorIsNotTheEnd) {
    TempDir dir;
    WriteFile(dir / "f", std::string(1000, 'a') + "\n");
    InFile in;
    ASSERT_TRUE(in.Open(dir / "f"));
    LineReader reader(in, 4096);
    io_faults::FailReadsAfter(100);
    std::string line;
    EXPECT_EQ(reader.Next(line), LineReader::Status::Failed);
    io_faults::Reset();
}

}  // namespace
}  // namespace orvekan::testing
