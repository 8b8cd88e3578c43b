#include "engine/armour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "common/cp932.h"
#include "common/file_io.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class ArmourTest : public ::testing::Test {
protected:
    void TearDown() override { io_faults::Reset(); }

    // Armours `bytes` and returns the armour text.
    std::string Armour(const std::string& bytes, const std::string& heading = "") {
        WriteFile(dir / "c.cry", bytes);
        EXPECT_EQ(WriteArmour(dir / "c.cry", dir / "a.txt", heading), 0);
        return ReadFile(dir / "a.txt");
    }

    // The lines between the method line and the END line.
    static std::vector<std::string> DataLines(const std::string& armour) {
        std::vector<std::string> lines;
        size_t begin = armour.find(std::string(kArmourMethod) + "\r\n");
        size_t end = armour.find(std::string(kArmourEnd) + "\r\n");
        if (begin == std::string::npos || end == std::string::npos) return lines;
        std::string body = armour.substr(begin + kArmourMethod.size() + 2, end - begin - kArmourMethod.size() - 2);
        for (size_t pos = 0; pos < body.size();) {
            size_t crlf = body.find("\r\n", pos);
            lines.push_back(body.substr(pos, crlf - pos));
            pos = crlf + 2;
        }
        return lines;
    }

    std::string Decode(const std::string& armourText) {
        WriteFile(dir / "in.txt", armourText);
        EXPECT_EQ(ReadArmour(dir / "in.txt", dir / "out.cry", kArmourFileMode), 0);
        return ReadFile(dir / "out.cry");
    }

    testing::TempDir dir;
};

TEST_F(ArmourTest, WorkedExamples) {
    EXPECT_EQ(DataLines(Armour("abc")), std::vector<std::string>{"XVIc"});
    EXPECT_EQ(DataLines(Armour("ab")), std::vector<std::string>{"XVH"});
    EXPECT_EQ(DataLines(Armour("a")), std::vector<std::string>{"XP"});
}

TEST_F(ArmourTest, FileLayout) {
    const std::string heading = ArmourHeading("題名", "宛先", "");
    EXPECT_EQ(heading, "   Title : 題名\r\n   To    : 宛先\r\n");
    const std::string text = Armour("", heading);
    // Date line in CP932, the heading, the frame, nothing between the frame lines, 0x1A last.
    const std::string dateStart = *Utf8ToCp932("<<親展文書>>  Date : ");
    EXPECT_EQ(text.compare(0, dateStart.size(), dateStart), 0);
    const size_t firstEnd = text.find("\r\n");
    EXPECT_NE(text.substr(0, firstEnd).find("  Time : "), std::string::npos);
    const std::string rest = *Utf8ToCp932(heading) + std::string(kArmourBegin) + "\r\n" +
                             std::string(kArmourMethod) + "\r\n" + std::string(kArmourEnd) + "\r\n\x1A";
    EXPECT_EQ(text.substr(firstEnd + 2), rest);
    EXPECT_EQ(Decode(text), "");
    EXPECT_EQ(WriteArmour(dir / "c.cry", dir / "x.txt", "😀"), -3);
    EXPECT_FALSE(FileExists(dir / "x.txt"));
}

TEST_F(ArmourTest, RoundTripsAndLastLineLengths) {
    struct Case {
        size_t size;
        size_t lines;
        size_t lastLength;
    } cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 1, 3}, {44, 1, 59}, {45, 1, 60},
                 {46, 2, 2}, {90, 2, 60}, {10000, 223, 14}};
    for (const auto& c : cases) {
        const std::string bytes = testing::RandomBytes(c.size, static_cast<uint32_t>(c.size) + 9);
        const std::string text = Armour(bytes);
        const auto lines = DataLines(text);
        ASSERT_EQ(lines.size(), c.lines) << c.size;
        if (c.lines) {
            EXPECT_EQ(lines.back().size(), c.lastLength) << c.size;
        }
        for (const auto& l : lines) {
            for (char ch : l) ASSERT_TRUE((ch >= 0x30 && ch <= 0x3F) || (ch >= 0x40 && ch <= 0x6F)) << ch;
        }
        EXPECT_EQ(Decode(text), bytes) << c.size;
    }
}

TEST_F(ArmourTest, AgreesWithAnIndependentEncoder) {
    const std::string bytes = testing::RandomBytes(1000, 77);
    const auto lines = DataLines(Armour(bytes));
    const std::string command = "python3 " + std::string(ORVEKAN_ENGINE_TEST_DIR) +
                                "/armour_oracle.py " + dir / "c.cry";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) expected.append(buf, n);
    ASSERT_EQ(pclose(pipe), 0) << "python3 is needed for this check";
    std::string ours;
    for (const auto& l : lines) ours += l + "\n";
    EXPECT_EQ(ours, expected);
}

TEST_F(ArmourTest, FrameRules) {
    const std::string body = Armour("hello, world");
    const size_t begin = body.find(kArmourBegin);
    const std::string frame = body.substr(begin);
    // Anything in front of the frame is ignored.
    EXPECT_EQ(Decode("From: a@b\r\nSubject: x\r\n\r\n" + frame), "hello, world");
    // A BEGIN line with a wrong method line fails, even when a good frame follows.
    WriteFile(dir / "bad.txt", std::string(kArmourBegin) + "\r\n---  Method : QX Ver.09  ---\r\n" + frame);
    EXPECT_EQ(ReadArmour(dir / "bad.txt", dir / "o.cry", kArmourFileMode), -1);
    EXPECT_FALSE(FileExists(dir / "o.cry"));
    // A line not ending in CR LF is still a line: armour saved on Linux (LF), on old Macs (CR)
    // or with both mixed decodes the same.
    std::string lfOnly = frame;
    for (size_t p; (p = lfOnly.find("\r\n")) != std::string::npos;) lfOnly.erase(p, 1);
    EXPECT_EQ(Decode(lfOnly), "hello, world");
    std::string crOnly = frame;
    for (size_t p; (p = crOnly.find("\r\n")) != std::string::npos;) crOnly.erase(p + 1, 1);
    EXPECT_EQ(Decode(crOnly), "hello, world");
    std::string mixed = frame;
    mixed.erase(mixed.find("\r\n"), 1);                      // BEGIN line: LF
    mixed.erase(mixed.find("\r\n", mixed.find(kArmourMethod)) + 1, 1);  // method line: CR
    EXPECT_EQ(Decode(mixed), "hello, world");
    EXPECT_EQ(Decode("\n\r\n" + lfOnly), "hello, world");
    // Blanks and tabs at a line's end, as pasting into a mail adds them, are not part of it.
    std::string blanks;
    for (size_t pos = 0, next; (next = frame.find("\r\n", pos)) != std::string::npos; pos = next + 2) {
        blanks += frame.substr(pos, next - pos) + " \t \r\n";
    }
    EXPECT_EQ(Decode(blanks), "hello, world");
    // No END line: what is there is decoded and the call succeeds.
    EXPECT_EQ(Decode(frame.substr(0, frame.find(kArmourEnd))), "hello, world");
    // An END line with a trailing blank still ends the frame; with text after it, it is data.
    std::string endBlank = frame;
    endBlank.insert(endBlank.find(kArmourEnd) + kArmourEnd.size(), " ");
    EXPECT_EQ(Decode(endBlank), "hello, world");
    std::string endMore = frame;
    endMore.insert(endMore.find(kArmourEnd) + kArmourEnd.size(), "x");
    EXPECT_GT(Decode(endMore).size(), std::string("hello, world").size());
    // 0x1A ends the text.
    std::string eof = frame;
    eof.insert(eof.find(kArmourEnd), "\x1A" "XVIc\r\n");
    EXPECT_EQ(Decode(eof), "hello, world");
    EXPECT_EQ(ReadArmour(dir / "missing.txt", dir / "o.cry", kArmourFileMode), -1);
}

TEST_F(ArmourTest, LongLinesDecodeByTheLengthRule) {
    const std::string head = std::string(kArmourBegin) + "\r\n" + std::string(kArmourMethod) + "\r\n";
    // 73 characters (4*18 + 1): the last character counts, as if a 0 followed it.
    const std::string line73(73, 'A');  // value 1 each
    EXPECT_EQ(Decode(head + line73 + "\r\n").size(), 55u);
    // 69 characters (short line, 4*17 + 1): the odd character is dropped.
    EXPECT_EQ(Decode(head + std::string(69, 'A') + "\r\n").size(), 51u);
    // A line of a few MiB streams through without being held whole.
    const std::string huge(3 * 1024 * 1024, 'B');
    EXPECT_EQ(Decode(head + huge + "\r\n").size(), huge.size() / 4 * 3);
    // Blank lines decode to nothing.
    EXPECT_EQ(Decode(head + "\r\n\r\nXVIc\r\n"), "abc");
}

TEST_F(ArmourTest, HeaderModeDeliversTheFirst256BytesWithinTheBuffer) {
    const std::string container = testing::RandomBytes(1000, 5);
    Armour(container);
    uint8_t buf[300];
    std::memset(buf, 0xEE, sizeof buf);
    size_t delivered = 0;
    ASSERT_EQ(ReadArmour(dir / "a.txt", "", kArmourHeaderMode, buf, 256, &delivered), 0);
    EXPECT_EQ(delivered, 256u);  // six full lines deliver more than enough
    EXPECT_EQ(0, std::memcmp(buf, container.data(), 256));
    EXPECT_EQ(buf[256], 0xEE);  // never beyond the buffer
    // A small buffer is filled and not overrun.
    std::memset(buf, 0xEE, sizeof buf);
    ASSERT_EQ(ReadArmour(dir / "a.txt", "", kArmourHeaderMode, buf, 10, &delivered), 0);
    EXPECT_EQ(delivered, 10u);
    EXPECT_EQ(buf[10], 0xEE);
    // A short container delivers what it has.
    Armour("abc");
    ASSERT_EQ(ReadArmour(dir / "a.txt", "", kArmourHeaderMode, buf, 256, &delivered), 0);
    EXPECT_EQ(delivered, 3u);
}

TEST_F(ArmourTest, WriteAndReadFailuresAreReported) {
    const std::string container = testing::RandomBytes(20000, 6);
    WriteFile(dir / "c.cry", container);
    for (int64_t after : {0, 50, 4000}) {
        io_faults::FailWritesAfter(after);
        EXPECT_EQ(WriteArmour(dir / "c.cry", dir / "a.txt", ""), -2) << after;
        io_faults::Reset();
        EXPECT_FALSE(FileExists(dir / "a.txt"));
    }
    EXPECT_EQ(WriteArmour(dir / "c.cry", "/dev/full", ""), -2);
    EXPECT_TRUE(FileExists("/dev/full"));
    EXPECT_EQ(WriteArmour(dir / "missing", dir / "a.txt", ""), -1);
    EXPECT_FALSE(FileExists(dir / "a.txt"));

    ASSERT_EQ(WriteArmour(dir / "c.cry", dir / "a.txt", ""), 0);
    io_faults::FailWritesAfter(1000);
    EXPECT_EQ(ReadArmour(dir / "a.txt", dir / "o.cry", kArmourFileMode), -2);
    io_faults::Reset();
    EXPECT_FALSE(FileExists(dir / "o.cry"));
    io_faults::FailReadsAfter(5000);
    EXPECT_EQ(ReadArmour(dir / "a.txt", dir / "o.cry", kArmourFileMode), -1);
    io_faults::Reset();
    EXPECT_FALSE(FileExists(dir / "o.cry"));
    io_faults::FailReadsAfter(1000);
    EXPECT_EQ(WriteArmour(dir / "c.cry", dir / "b.txt", ""), -1);
    io_faults::Reset();
    EXPECT_FALSE(FileExists(dir / "b.txt"));
}

}  // namespace
}  // namespace orvekan
