/*
 * Builds first-layer containers from payload files, reads them back by hand and through
 * ReadContainerHeader, and checks wrapping with a public password, file classification by name and
 * content, and header field checks. WriteFirstLayer produces a real container, and
 * DecodeFirstLayer re-reads it independently: magic at 0, enciphered header block from 4, chunks
 * from 256, trailer at the end. Hand-made headers come from MakePlain and WriteRawContainer, so
 * the reader can be fed field layouts the builder never writes. Each test works in its own TempDir
 * held by the fixture.
 */
#include "engine/container.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/byte_order.h"
#include "common/cp932.h"
#include "common/dos_time.h"
#include "common/file_io.h"
#include "engine/armour.h"
#include "support/container_files.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::UnwrapContainer;
using testing::SampleHeader;
using testing::WrapContainer;
using testing::WriteContainer;
using testing::WriteFile;

class ContainerTest : public ::testing::Test {
protected:
    // Runs after every test so that io_faults state set during one test does not reach the next.
    void TearDown() override { io_faults::Reset(); }

    // Writes the first layer of a container for `payload` and returns its path.
    std::string WriteFirstLayer(const std::string& payload, const ContainerHeader& h,
                                const std::string& name = "first.cry") {
        // Every call overwrites the same payload file, and the header's file date is read from it,
        // as the header test compares against FileDosDateTime of this path.
        WriteFile(dir / "payload", payload);
        WorkBuffer work{};
        // A negative offset means the header could not be built; the returned offset is where
        // WriteContainer takes the header from the work buffer.
        const int offset = BuildHeaderBlock(h, work);
        EXPECT_GE(offset, 0);
        EXPECT_EQ(WriteContainer(dir / "payload", dir / name, work, static_cast<size_t>(offset)), 0);
        return dir / name;
    }

    testing::TempDir dir;
};

// Reads a first-layer container back: deciphers the data chunks and checks both trailer sums.
struct Decoded {
    bool ok = false;
    std::string payload;
};

// Returns ok only if the magic-free trailer tag and both stored sums match, so a wrong key shows
// as ok == false rather than as an error.
Decoded DecodeFirstLayer(const std::string& bytes) {
    Decoded d;
    // Anything shorter than the fixed overhead cannot hold a header and trailer; d.ok stays false.
    if (bytes.size() < kContainerOverhead) return d;
    uint8_t block[kWorkBufferSize] = {};
    std::memcpy(block, bytes.data() + 4, kHeaderBlockSize);
    // The header block's key is recovered without a password, together with the checksum taken
    // when the header was enciphered.
    const RecoveredHeaderKey r = RecoverHeaderKey(block);
    // KeySpread is 1..7, so chunks are 31..37 bytes; with spread 5 a 74-byte payload reads as
    // chunks of 35, 35 and 4.
    const size_t chunk = KeySpread(r.key) + 30;
    // The running total starts from the header's checksum, so an empty payload leaves total equal
    // to r.checksum.
    int32_t total = r.checksum;
    size_t pos = 256;
    const size_t end = bytes.size() - kTrailerSize;
    // Chunk 0 is the header block, so data chunks are numbered from 1 in the key schedule.
    for (uint32_t i = 1; pos < end; ++i) {
        const size_t n = std::min(chunk, end - pos);
        // A fresh zeroed buffer per chunk gives the decipher room behind n, and nothing from the
        // previous chunk lands there.
        uint8_t work[kWorkBufferSize] = {};
        std::memcpy(work, bytes.data() + pos, n);
        // DecipherBuffer returns the checksum of the bytes it is handed, which here are the cipher
        // text.
        total = CombineChecksum(total, DecipherBuffer(static_cast<uint16_t>(n), work, ChunkKey(r.key, i)));
        d.payload.append(reinterpret_cast<char*>(work), n);
        pos += n;
    }
    const auto* trailer = reinterpret_cast<const uint8_t*>(bytes.data() + end);
    // The trailer holds the 13-byte tag, then the header checksum at offset 13 and the combined
    // total at 17, both little-endian signed.
    d.ok = std::memcmp(trailer, "CryptDataEnd\0", 13) == 0 && LoadLeS32(trailer + 13) == r.checksum &&
           LoadLeS32(trailer + 17) == total;
    return d;
}

TEST_F(ContainerTest, PayloadsRoundTripThroughBothLayers) {
    // Sizes sit on chunk boundaries: 30 and 31 around the shortest chunk, 37 the longest, 74 two
    // of the longest.
    for (size_t size : {0, 1, 30, 31, 37, 74, 1000, 100000}) {
        const std::string payload = testing::RandomBytes(size, static_cast<uint32_t>(size));
        const std::string first = WriteFirstLayer(payload, SampleHeader());
        const std::string firstBytes = ReadFile(first);
        ASSERT_EQ(firstBytes.size(), size + kContainerOverhead);
        Decoded d = DecodeFirstLayer(firstBytes);
        EXPECT_TRUE(d.ok) << size;
        EXPECT_EQ(d.payload, payload) << size;

        ASSERT_EQ(WrapContainer(first, dir / "final.cry", "AbCd1234"), 0);
        const std::string wrapped = ReadFile(dir / "final.cry");
        ASSERT_EQ(wrapped.size(), firstBytes.size());
        // Wrapping leaves the first 256 bytes alone, so the header can still be read without the
        // public password.
        EXPECT_EQ(wrapped.substr(0, 256), firstBytes.substr(0, 256));  // header stays readable
        EXPECT_NE(wrapped.substr(256), firstBytes.substr(256));
        ASSERT_EQ(UnwrapContainer(dir / "final.cry", dir / "back.cry", "AbCd1234"), 0);
        EXPECT_EQ(ReadFile(dir / "back.cry"), firstBytes) << size;
        // A wrong public password unwraps to garbage that the trailer sums catch.
        ASSERT_EQ(UnwrapContainer(dir / "final.cry", dir / "bad.cry", "AbCd1235"), 0);
        EXPECT_FALSE(DecodeFirstLayer(ReadFile(dir / "bad.cry")).ok) << size;
    }
}

TEST_F(ContainerTest, EmptyPayloadGivesExactly384BytesWithEqualSums) {
    const std::string bytes = ReadFile(WriteFirstLayer("", SampleHeader()));
    // No chunks means 4 + 252 header bytes and a 128-byte trailer, and the total never moves off
    // the header checksum.
    ASSERT_EQ(bytes.size(), 384u);
    const auto* trailer = reinterpret_cast<const uint8_t*>(bytes.data() + 256);
    EXPECT_EQ(LoadLeS32(trailer + 13), LoadLeS32(trailer + 17));
    EXPECT_EQ(bytes.substr(0, 4), "Cryp");
}

TEST_F(ContainerTest, HeaderReadsBackWithoutPasswordAndKeysDiffer) {
    ContainerHeader h = SampleHeader();
    h.signerPublicPassword = "Zz09zz09";
    h.compressed = true;
    const std::string a = WriteFirstLayer("hello", h, "a.cry");
    const std::string b = WriteFirstLayer("hello", h, "b.cry");
    // Same header and payload, yet the enciphered header differs, since each file draws its own
    // base key.
    EXPECT_NE(ReadFile(a).substr(4, 252), ReadFile(b).substr(4, 252));  // a fresh key per file

    ContainerHeader out;
    BaseKey key;
    ASSERT_EQ(ReadContainerHeader(a, out, &key), kContainerBinary);
    EXPECT_EQ(out.versionTag, "QX:Ver.02.01");
    EXPECT_EQ(out.title, h.title);
    EXPECT_EQ(out.fromName, h.fromName);
    EXPECT_EQ(out.toName, h.toName);
    EXPECT_EQ(out.toPublicPassword, h.toPublicPassword);
    EXPECT_EQ(out.createdDate, h.createdDate);
    EXPECT_EQ(out.createdTime, h.createdTime);
    EXPECT_EQ(out.sourceName, h.sourceName);
    EXPECT_EQ(out.signerPublicPassword, "Zz09zz09");
    EXPECT_TRUE(out.compressed);
    EXPECT_EQ(out.fileDateTime, FileDosDateTime(dir / "payload"));
    // Each byte of the first and last key words must lie in 2..254.
    for (int w : {key.w1 >> 8, key.w1 & 0xFF, key.w4 >> 8, key.w4 & 0xFF}) {
        EXPECT_GE(w, 2);
        EXPECT_LE(w, 254);
    }
}

TEST_F(ContainerTest, HeaderFieldsThatCannotBeStoredAreRefused) {
    ContainerHeader h = SampleHeader();
    WorkBuffer work{};
    std::string error;
    // The title cannot be stored in the header's encoding, so building fails and the error names
    // the field.
    h.title = "emoji 😀";
    EXPECT_EQ(BuildHeaderBlock(h, work, &error), -1);
    EXPECT_NE(error.find("Title"), std::string::npos);
    h = SampleHeader();
    h.sourceName = std::string(240, 'x');
    EXPECT_EQ(BuildHeaderBlock(h, work, &error), -1);
}

// Enciphers a hand-made header plaintext as chunk 0 under some base key and writes
// "Cryp" + block + `tail`.
void WriteRawContainer(const std::string& path, const uint8_t (&plain)[252], const std::string& tail) {
    // The block is larger than 252 bytes so the cipher has room behind the last block.
    uint8_t block[256] = {};
    std::memcpy(block, plain, 252);
    // A fixed base key at chunk 0, the same numbering the reader uses to recover the header.
    EncipherBuffer(252, block, ChunkKey(BaseKey{0x1234, 0x4567, 0x89AB, 0xCDEF}, 0));
    std::string bytes = "Cryp" + std::string(reinterpret_cast<char*>(block), 252) + tail;
    WriteFile(path, bytes);
}

// A header plaintext: the fields given, separated by zero bytes, then four date bytes, then
// `rest` byte for byte.
void MakePlain(uint8_t (&plain)[252], std::string ident, const std::string& rest) {
    std::memset(plain, 0, sizeof plain);
    // The order is ident, version tag, title, from, to, public password, date, time and source
    // name, each ended by a zero byte, before the date bytes and `rest`.
    std::string fields = ident + '\0' + "QX:Ver.02.01" + '\0' + "t" + '\0' + "f" + '\0' + "to" +
                         '\0' + "AbCd1234" + '\0' + "d" + '\0' + "tm" + '\0' + "s.txt" + '\0' +
                         std::string(4, '\x01') + rest;
    std::memcpy(plain, fields.data(), std::min<size_t>(fields.size(), 252));
}

TEST_F(ContainerTest, SignerFieldCases) {
    // `rest` is the signer text, a zero byte and a '1' or '0' for compression; the cases fix what
    // the reader makes of it.
    struct Case {
        std::string rest;
        std::string signer;
        bool compressed;
    } cases[] = {
        {std::string("ABCDEFGH\0" "1", 10), "ABCDEFGH", true},
        {std::string("ABCDEFGH\0" "0", 10), "ABCDEFGH", false},
        {std::string("\0" "1", 2), "", true},                   // unsigned, compressed
        {std::string("ABCDEFGHI\0" "1", 11), "", false},        // 9 characters: malformed
        {std::string("ABC~EFGH\0" "1", 10), "", false},         // "~" is beyond "z"
        {std::string("ABC\0" "1", 5), "", true},                // short signer: not a signer
    };
    for (const auto& c : cases) {
        uint8_t plain[252];
        MakePlain(plain, std::string(IdentText), c.rest);
        // A 128-byte zero tail brings the file past the 256 bytes the reader needs before it reads
        // a header.
        WriteRawContainer(dir / "s.cry", plain, std::string(128, '\0'));
        ContainerHeader out;
        ASSERT_EQ(ReadContainerHeader(dir / "s.cry", out), kContainerBinary);
        EXPECT_EQ(out.signerPublicPassword, c.signer);
        EXPECT_EQ(out.compressed, c.compressed);
    }
}

TEST_F(ContainerTest, ClassificationTable) {
    const std::string good = ReadFile(WriteFirstLayer("data", SampleHeader()));
    // The armour text is made from the good binary container written just above.
    ASSERT_EQ(WriteArmour(dir / "first.cry", dir / "armour.txt", ""), 0);
    const std::string armour = ReadFile(dir / "armour.txt");
    uint8_t plain[252];
    MakePlain(plain, "Another-Ident-Text", std::string(2, '\0'));
    WriteRawContainer(dir / "other.bin", plain, std::string(128, '\0'));
    // The SourceName runs to the end of the block without its zero byte.
    uint8_t unterminated[252];
    MakePlain(unterminated, std::string(IdentText), "");
    std::memset(unterminated + 52, 'x', 252 - 52);  // from inside SourceName
    WriteRawContainer(dir / "unterminated.cry", unterminated, std::string(128, '\0'));

    struct Case {
        std::string name;
        std::string bytes;  // empty: use the file written above
        int expected;
    } cases[] = {
        {"good.cry", good, kContainerBinary},
        {"good.CRY", good, kContainerBinary},
        {"good.dat", good, kContainerBinary},
        {"good.txt", good, kContainerNone},  // a text-only extension is never read as binary
        {"armour.cry", armour, kContainerNone},
        {"armour.txt", armour, kContainerText},
        {"armour.TXT", armour, kContainerText},
        {"armour.eml", armour, kContainerText},
        {"armour", armour, kContainerText},
        {"short.cry", good.substr(0, 255), kContainerNone},
        {"short.dat", good.substr(0, 100), kContainerNone},
        {"magic.cry", "Cryq" + good.substr(4), kContainerNone},
        {"empty.cry", "", kContainerNone},
        {"text.txt", std::string(300, 'a') + "\r\n\r\n", kContainerNone},
        {"other.bin", "", kContainerNone},
        {"unterminated.cry", "", kContainerNone},
    };
    for (const auto& c : cases) {
        // Cases with empty bytes, except empty.cry, reuse the files written before the table.
        if (!c.bytes.empty() || c.name == "empty.cry") WriteFile(dir / c.name, c.bytes);
        ContainerHeader out;
        EXPECT_EQ(ReadContainerHeader(dir / c.name, out), c.expected) << c.name;
        if (c.expected == kContainerNone) {
            // A file that is not a container leaves the output header untouched, not half filled.
            EXPECT_TRUE(out.title.empty()) << c.name;
        }
    }
    ContainerHeader out;
    // A missing file gives -1, apart from the kContainerNone answer for a file that exists but is
    // not a container.
    EXPECT_EQ(ReadContainerHeader(dir / "missing.cry", out), -1);
    EXPECT_EQ(ReadContainerHeader(dir / "missing.txt", out), -1);
}

TEST_F(ContainerTest, RecoveryMasksFollowFromIdentText) {
    // Word w of the known prefix XOR the fixed constant of word w.
    const auto masks = HeaderRecoveryMasks();
    // These are the bytes EncipherBuffer XORs into a block under a zero key, read as little-endian
    // words.
    const uint16_t constants[4] = {0xA55A, 0x9669, 0xA66A, 0x5995};
    const std::string prefix = std::string(IdentText).substr(0, 8);
    // The prefix needs eight bytes, and the ident text must stay short enough to fit the header.
    ASSERT_GE(IdentText.size(), 8u);
    ASSERT_LE(IdentText.size(), 29u);
    for (int w = 0; w < 4; ++w) {
        const uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(prefix[2 * w]) |
                                                    static_cast<uint8_t>(prefix[2 * w + 1]) << 8);
        EXPECT_EQ(masks[w], word ^ constants[w]);
    }
}

TEST(CheckHeaderFields, NamesTheFieldThatCannotBeWritten) {
    ContainerHeader fine;
    fine.versionTag = std::string(kVersionTag);
    fine.toPublicPassword = "2:TMZti2";
    fine.createdDate = "2026/12/12";
    fine.createdTime = "18:30:00";
    fine.sourceName = std::string(70, 'n') + ".txt";
    fine.signerPublicPassword = "pGJG?IVR";
    // Each field alone passes, but all of them at once overflow the header, which the check
    // reports as kTogether.
    ContainerHeader full = fine;  // every typed text at its 30-byte limit
    full.title = std::string(30, 't');
    full.fromName = std::string(15, 'f') + "山田太郎山田太郎";
    full.toName = std::string(30, 'o');
    struct Case {
        const char* what;
        ContainerHeader header;
        HeaderProblem problem;
        HeaderField field;
    } cases[] = {
        {"fits", fine, HeaderProblem::kNone, HeaderField::kNone},
        {"emoji title", fine, HeaderProblem::kNotStorable, HeaderField::kTitle},
        {"zero byte in a name", fine, HeaderProblem::kNotStorable, HeaderField::kToName},
        {"long extension", fine, HeaderProblem::kTooLong, HeaderField::kSourceName},
        {"all at their limits", full, HeaderProblem::kTooLong, HeaderField::kTogether},
    };
    // Faulty values go in after the array is built, since each case holds its own copy of `fine`.
    cases[1].header.title = "\xF0\x9F\x98\x80";
    cases[2].header.toName = std::string("a\0b", 3);
    cases[3].header.sourceName = "a." + std::string(200, 'x');
    for (const auto& c : cases) {
        const HeaderCheck check = CheckHeaderFields(c.header);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        EXPECT_EQ(check.field, c.field) << c.what;
        WorkBuffer work{};
        // The check agrees with the builder it predicts.
        EXPECT_EQ(BuildHeaderBlock(c.header, work) >= 0, c.problem == HeaderProblem::kNone) << c.what;
    }
}

}  // namespace
}  // namespace orvekan
