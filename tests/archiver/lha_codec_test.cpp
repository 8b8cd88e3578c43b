// Building blocks of the archiver: CRC-16, length-limited Huffman codes, header writing and
// reading for every level, and the entry-name rules.
#include <gtest/gtest.h>

#include <numeric>

#include "archiver/crc16.h"
#include "archiver/huffman.h"
#include "archiver/lha_header.h"
#include "archiver/lha_names.h"
#include "common/file_io.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::TempDir;

// The first check uses the standard CRC-16/ARC check string; the second compares against a
// reflected bitwise computation from a zero start.
TEST(Crc16, MatchesTheArcCheckValueAndTheBitwiseDefinition) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xBB3D);

    std::string data = testing::RandomBytes(1001, 5);
    uint16_t bitwise = 0;
    for (unsigned char c : data) {
        bitwise ^= c;
        // One bit per step: shift right, and XOR 0xA001 when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) bitwise = static_cast<uint16_t>((bitwise & 1) ? (bitwise >> 1) ^ 0xA001 : bitwise >> 1);
    }
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_EQ(Crc16(p, data.size()), bitwise);
    // Piecewise updates at odd boundaries give the same sum.
    EXPECT_EQ(Crc16Update(Crc16Update(Crc16(p, 3), p + 3, 500), p + 503, 498), bitwise);
}

// Kraft sum of the lengths in units of 2^-16; a complete prefix code sums to exactly 2^16.
uint64_t KraftUnits(const std::vector<uint8_t>& len) {
    // A code of length l takes 2^(16-l) units, so two 1-bit codes give 32768 + 32768 = 65536, a
    // full code; zero lengths mark unused symbols and add nothing.
    uint64_t sum = 0;
    for (uint8_t l : len)
        if (l) sum += uint64_t{1} << (16 - l);
    return sum;
}

TEST(Huffman, LengthsStayWithin16BitsAndFormACompleteCode) {
    struct Case {
        const char* label;
        std::vector<uint32_t> freq;
    };
    std::vector<uint32_t> fibonacci(30);  // would need 29-bit codes unlimited
    fibonacci[0] = fibonacci[1] = 1;
    for (size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    // Equal frequencies over 510 symbols, two used symbols among five, and one dominant symbol
    // that pushes all others towards long codes.
    std::vector<uint32_t> flat(510, 7);
    std::vector<uint32_t> two = {0, 5, 0, 0, 9};
    std::vector<uint32_t> skewed(510, 1);
    skewed[0] = 1000000;
    for (const Case& c : {Case{"fibonacci", fibonacci}, Case{"flat", flat}, Case{"two", two}, Case{"skewed", skewed}}) {
        SCOPED_TRACE(c.label);
        const int n = static_cast<int>(c.freq.size());
        std::vector<uint8_t> len(c.freq.size());
        BuildCodeLengths(c.freq.data(), n, len.data());
        for (int i = 0; i < n; ++i) {
            EXPECT_LE(len[i], 16);
            // A symbol gets a code exactly when it occurs: zero frequency gives length 0 and
            // non-zero never does.
            EXPECT_EQ(len[i] != 0, c.freq[i] != 0) << "symbol " << i;
        }
        // A sum of exactly 2^16 means no code space is left unused and none is claimed twice.
        EXPECT_EQ(KraftUnits(len), uint64_t{1} << 16);

        // Every symbol's canonical code decodes back to it.
        std::vector<uint16_t> codes(c.freq.size());
        BuildCanonicalCodes(len.data(), n, codes.data());
        HuffmanDecoder dec;
        ASSERT_TRUE(dec.Build(len.data(), n));
        for (int i = 0; i < n; ++i) {
            if (!len[i]) continue;
            // The code is left-aligned in a 16-bit window, as a decoder peeks it: a 3-bit code 101
            // becomes 1010000000000000, and Decode must return the symbol and report 3 bits used.
            uint32_t peek = static_cast<uint32_t>(codes[i]) << (16 - len[i]);
            int got = 0;
            EXPECT_EQ(dec.Decode(peek, &got), i);
            EXPECT_EQ(got, len[i]);
        }
    }
}

TEST(Huffman, DecoderRefusesOverfullLengthsAndUnassignedCodes) {
    // Three 1-bit codes need 3 × 32768 units, more than the 65536 available, so Build must fail.
    const uint8_t overfull[] = {1, 1, 1};
    HuffmanDecoder dec;
    EXPECT_FALSE(dec.Build(overfull, 3));
    // 17 bits exceeds the 16-bit limit that both the builder and the decoder keep.
    const uint8_t tooLong[] = {17, 1};
    EXPECT_FALSE(dec.Build(tooLong, 2));
    // One 1-bit code: the other half of the code space belongs to no symbol.
    const uint8_t incomplete[] = {0, 1, 0};
    ASSERT_TRUE(dec.Build(incomplete, 3));
    int len = 0;
    // With the single code expected to be 0, a window starting with bit 0 gives symbol 1 and one
    // starting with bit 1 gives -1.
    EXPECT_EQ(dec.Decode(0x0000, &len), 1);
    EXPECT_EQ(dec.Decode(0x8000, &len), -1);
}

// Levels 0 and 1 carry the name with a backslash in the base field and levels 2 and 3 in a name
// extension; levels from 1 up add a header-CRC extension with placeholder bytes and a directory
// extension ending in 0xFF.
LhaEntryHeader SampleHeader(int level) {
    LhaEntryHeader h;
    h.level = level;
    h.method = "-lh5-";
    h.compressedSize = 1234;
    h.originalSize = 5678;
    h.rawTime = level >= 2 ? 1588748888u : 0x50A638A4u;
    h.dataCrc = 0xBEEF;
    h.osId = level == 0 ? 0 : 'M';
    if (level <= 1) h.baseName = "dir\\name.txt";
    if (level >= 1) {
        h.ext.push_back({kExtHeaderCrc, std::string(2, '\0')});
        if (level >= 2) h.ext.push_back({kExtFileName, "name.txt"});
        h.ext.push_back({kExtDirName, std::string("sub\xFF", 4)});
    }
    return h;
}

TEST(LhaHeader, WrittenHeadersOfEveryLevelReadBackWithTheirFields) {
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        TempDir dir;
        LhaEntryHeader h = SampleHeader(level);
        std::string bytes;
        ASSERT_TRUE(SerializeHeader(h, &bytes).ok());
        // The zero byte after the header gives the reader a following byte without being part of
        // the entry.
        testing::WriteFile(dir / "h", bytes + std::string(1, '\0'));
        InFile in;
        ASSERT_TRUE(in.Open(dir / "h"));
        LhaEntryHeader back;
        bool end = true;
        LhaStatus st = ReadEntryHeader(in, &back, &end);
        ASSERT_TRUE(st.ok()) << st.detail;
        // A real header came first, so the reader must not report the end of the archive.
        EXPECT_FALSE(end);
        EXPECT_EQ(back.level, level);
        EXPECT_EQ(back.method, "-lh5-");
        EXPECT_EQ(back.compressedSize, 1234u);
        EXPECT_EQ(back.originalSize, 5678u);
        EXPECT_EQ(back.rawTime, h.rawTime);
        EXPECT_EQ(back.dataCrc, 0xBEEF);
        EXPECT_EQ(back.headerSize, bytes.size());
        // StoredName takes the base field for levels 0 and 1 and the name extension for levels 2
        // and 3.
        EXPECT_EQ(back.StoredName(), level <= 1 ? "dir\\name.txt" : "name.txt");
        EXPECT_EQ(back.ext.size(), h.ext.size());
        // Every single byte flipped in the header is noticed (checksum or header CRC) or
        // changes a field we compare.
        if (level == 2) {
            // Only the lowest bit of each byte is flipped in turn; a read must fail or report the
            // end, never return a header.
            for (size_t i = 0; i < bytes.size(); ++i) {
                std::string bad = bytes;
                bad[i] = static_cast<char>(bad[i] ^ 0x01);
                testing::WriteFile(dir / "b", bad + std::string(1, '\0'));
                InFile bin;
                ASSERT_TRUE(bin.Open(dir / "b"));
                LhaEntryHeader x;
                bool xend = false;
                LhaStatus xs = ReadEntryHeader(bin, &x, &xend);
                EXPECT_FALSE(xs.ok() && !xend) << "flipped byte " << i << " went unnoticed";
            }
        }
    }
}

TEST(LhaHeader, Level2HeaderOf256BytesGetsAPadByte) {
    LhaEntryHeader h;
    h.level = 2;
    h.ext.push_back({kExtHeaderCrc, std::string(2, '\0')});
    // 26 fixed + 5 (CRC ext) + name ext (3 + n) = 256 for n = 222.
    h.ext.push_back({kExtFileName, std::string(222, 'n')});
    std::string bytes;
    ASSERT_TRUE(SerializeHeader(h, &bytes).ok());
    // The 256-byte header grows by one pad byte to 257, and its little-endian size 257 is 0x0101,
    // so both leading bytes are 1.
    EXPECT_EQ(bytes.size(), 257u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 1);
}

// Each case builds a level-2 header with an optional directory extension; only the bare file name
// survives, and dot names, absolute, drive-style, empty, trailing-slash and NUL-holding names are
// refused as BadName.
TEST(LhaNames, ExtractedNamesDropDirectoriesAndRefuseEscapes) {
    struct Case {
        std::string dir;   // ext 0x02, 0xFF separated
        std::string name;  // ext 0x01
        const char* expected;  // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"", "plain.txt", "plain.txt"},
        {"sub\xFF", "f.txt", "f.txt"},
        {"", "sub\\f.txt", "f.txt"},
        {"", "\x83\x5C.txt", "ソ.txt"},  // trail byte 0x5C is not a separator
        {"", "\x93\xFA\x96\x7B.txt", "日本.txt"},
        {"", "bad\x80\xFD.txt", "bad\xEF\xBF\xBD\xEF\xBF\xBD.txt"},  // invalid CP932: U+FFFD
        {"", "", nullptr},
        {"", ".", nullptr},
        {"", "..", nullptr},
        {"", "../x", nullptr},
        {"", "/abs", nullptr},
        {"", "\\abs", nullptr},
        {"", "a/../../b", nullptr},
        {"..\xFF", "x", nullptr},
        {"\xFFtmp\xFF", "x", nullptr},
        {"", "C:x", nullptr},
        {"", "dir/", nullptr},
        {"", std::string("nu\0l", 4), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LhaEntryHeader h;
        h.level = 2;
        if (!c.dir.empty()) h.ext.push_back({kExtDirName, c.dir});
        h.ext.push_back({kExtFileName, c.name});
        std::string out;
        // Invalid CP932 bytes do not refuse a name: each becomes U+FFFD, three UTF-8 bytes each.
        LhaStatus st = ExtractedFileName(h, &out);
        if (c.expected) {
            ASSERT_TRUE(st.ok()) << st.detail;
            EXPECT_EQ(out, c.expected);
        } else {
            EXPECT_EQ(st.error, LhaError::BadName);
        }
    }
}

TEST(LhaNames, NewNamesMustBeSingleCp932Names) {
    std::string cp;
    // The UTF-8 name is converted to CP932 bytes, which must match the expected bytes exactly.
    ASSERT_TRUE(NewEntryNameCp932("報告書～①.txt", &cp).ok());
    EXPECT_EQ(cp, "\x95\xF1\x8D\x90\x8F\x91\x81\x60\x87\x40.txt");
    // Empty and dot names, either separator, a control character and characters outside CP932 are
    // all refused as BadName.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "tab\there", "emoji\xF0\x9F\x98\x80", "yen\xC2\xA5x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NewEntryNameCp932(bad, &cp).error, LhaError::BadName);
    }
}

}  // namespace
}  // namespace orvekan
