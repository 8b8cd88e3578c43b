// Packing and extraction by our own code: every corpus comes back byte for byte with its time,
// and every kind of damage, hostile name or failed write ends in a failure that leaves no file
// under the entry's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archiver/lha_extractor.h"
#include "archiver/lha_header.h"
#include "archiver/lha_renamer.h"
#include "archiver/lha_writer.h"
#include "archiver/crc16.h"
#include "archiver_test_support.h"
#include "common/file_io.h"
#include "common/file_system_calls.h"
#include "support/recording_calls.h"

namespace orvekan {
namespace {

using testing::ListDir;
using testing::ReadFile;
using testing::RecordingCalls;
using testing::TempDir;
using testing::WriteFile;

// Opens the archive and parses only its first entry header; a failed parse or an immediate end
// mark is recorded as a test failure, yet the header is still returned to the caller.
LhaEntryHeader ReadFirstHeader(const std::string& archive) {
    InFile in;
    EXPECT_TRUE(in.Open(archive));
    LhaEntryHeader h;
    bool end = false;
    LhaStatus st = ReadEntryHeader(in, &h, &end);
    EXPECT_TRUE(st.ok()) << st.detail;
    EXPECT_FALSE(end);
    return h;
}

// Built fresh on each call; the sizes reach several megabytes (3 << 20 is 3,145,728 bytes, 5 << 20
// is 5,242,880), so callers loop over the result once.
std::vector<testing::Corpus> Corpora() {
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"repetitive", testing::RepetitiveCorpus(300000)},
        {"random", testing::RandomBytes(200000, 11)},
        {"text", testing::TextCorpus(3 << 20, 1)},
        {"binary", testing::BinaryFromMachine()},
        {"long distances", testing::LongDistanceCorpus()},
        // Whole blocks of one symbol: the tables' single-symbol form.
        {"one byte repeated", std::string(5 << 20, '\0')},
    };
}

TEST(LhaRoundTrip, EveryCorpusComesBackWithItsNameAndTime) {
    for (const testing::Corpus& c : Corpora()) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // A name mixing Japanese and ASCII with a space checks that the name survives conversion
        // into the header and back out again.
        const std::string input = dir / "入力 file.dat";
        WriteFile(input, c.bytes);
        testing::SetFileMtime(input, testing::kFixedTime);
        LhaStatus st = PackFile(dir / "a.lzh", input);
        ASSERT_TRUE(st.ok()) << st.detail;

        LhaEntryHeader h = ReadFirstHeader(dir / "a.lzh");
        EXPECT_EQ(h.level, 2);
        EXPECT_EQ(h.osId, 'M');
        // The header holds the name in a byte form that is not the UTF-8 input name; the listing
        // after extraction proves it is mapped back.
        EXPECT_EQ(h.StoredName(), "\x93\xFC\x97\xCD file.dat");
        EXPECT_EQ(h.originalSize, c.bytes.size());
        EXPECT_EQ(h.rawTime, static_cast<uint32_t>(testing::kFixedTime));
        // Only corpora the packer cannot shrink are expected to be stored; the empty, one-byte and
        // random inputs fall back to the -lh0- method.
        const bool compressible = c.label != std::string("empty") && c.label != std::string("one byte") &&
                                  c.label != std::string("random");
        EXPECT_EQ(h.method, compressible ? "-lh5-" : "-lh0-");
        // For stored entries the bound is size + 1, so compressedSize may equal the input size;
        // for the empty corpus it must be 0, for "one byte" at most 1.
        EXPECT_LT(h.compressedSize, compressible ? c.bytes.size() : c.bytes.size() + 1);
        // Header, data and the end mark, nothing else.
        EXPECT_EQ(static_cast<uint64_t>(FileSize(dir / "a.lzh")), h.headerSize + h.compressedSize + 1);
        struct stat info {};
        ASSERT_EQ(stat((dir / "a.lzh").c_str(), &info), 0);
        // The packer's archive is expected to carry permission bits 0600; masking with 0777 drops
        // the file type and special bits before comparing.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        const std::string out = dir / "out/";
        ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
        // Extraction goes into a fresh folder so the listing can show that exactly one file, with
        // the original UTF-8 name, was created.
        st = ExtractArchive(dir / "a.lzh", out);
        ASSERT_TRUE(st.ok()) << st.detail;
        EXPECT_EQ(ListDir(out), std::set<std::string>{"入力 file.dat"});
        EXPECT_TRUE(ReadFile(out + "入力 file.dat") == c.bytes);
        EXPECT_EQ(testing::FileMtime(out + "入力 file.dat"), testing::kFixedTime);
    }
}

// A 5000-byte random file sits where the archive goes; the size check below proves none of its
// bytes remain after the packed entry and end mark.
TEST(LhaRoundTrip, StaleArchiveIsReplacedNotAppendedTo) {
    TempDir dir;
    WriteFile(dir / "new.txt", "fresh content");
    WriteFile(dir / "a.lzh", testing::RandomBytes(5000, 1));
    ASSERT_TRUE(PackFile(dir / "a.lzh", dir / "new.txt").ok());
    LhaEntryHeader h = ReadFirstHeader(dir / "a.lzh");
    EXPECT_EQ(static_cast<uint64_t>(FileSize(dir / "a.lzh")), h.headerSize + h.compressedSize + 1);
    // Only the archive and its input may remain, so no temporary file from the replacement is left
    // beside them.
    EXPECT_EQ(ListDir(dir.path()), (std::set<std::string>{"a.lzh", "new.txt"}));
}

TEST(LhaRoundTrip, PackingFailuresLeaveNoArchive) {
    TempDir dir;
    WriteFile(dir / "emoji\xF0\x9F\x98\x80.txt", "x");
    // The emoji name has no form in the header's name bytes and is refused as BadName before any
    // archive appears.
    EXPECT_EQ(PackFile(dir / "a.lzh", dir / "emoji\xF0\x9F\x98\x80.txt").error, LhaError::BadName);
    EXPECT_EQ(PackFile(dir / "a.lzh", dir / "missing.txt").error, LhaError::Io);
    EXPECT_EQ(PackFile(dir / "a.lzh", dir.path()).error, LhaError::BadName);  // a folder has no name part
    WriteFile(dir / "t.txt", testing::TextCorpus(300000, 2));
    // Each budget lets that many bytes be written before writes fail, so the failure strikes at a
    // different point of the output; Reset comes before the check so a failed assertion cannot
    // leave faults active for later calls.
    for (int64_t budget : {0, 10, 5000, 30000}) {
        SCOPED_TRACE(budget);
        io_faults::FailWritesAfter(budget);
        LhaStatus st = PackFile(dir / "a.lzh", dir / "t.txt");
        io_faults::Reset();
        EXPECT_EQ(st.error, LhaError::Io);
    }
    // Reads fail after 1000 bytes of the 300000-byte input, a failure in the middle of reading
    // rather than of writing.
    io_faults::FailReadsAfter(1000);
    EXPECT_EQ(PackFile(dir / "a.lzh", dir / "t.txt").error, LhaError::Io);
    io_faults::Reset();
    // None of the seven failed packs may leave a.lzh or any other file behind.
    EXPECT_EQ(ListDir(dir.path()), (std::set<std::string>{"emoji\xF0\x9F\x98\x80.txt", "t.txt"}));
}

// A packed archive of `content` named `name`, read back as header + data for the damage tests.
struct Packed {
    // The whole archive file, end mark included, so tests can flip or cut bytes at offsets
    // measured from the header.
    std::string bytes;
    // Parsed from the same bytes; headerSize and compressedSize give where the data starts and
    // ends.
    LhaEntryHeader header;
};

// Both files are removed before returning, so the same folder and input name can be packed again;
// callers use "victim.txt" so that an extraction which wrongly wrote the entry would overwrite the
// file ExpectExtractionFails guards.
Packed Pack(const TempDir& dir, const std::string& name, const std::string& content) {
    WriteFile(dir / name, content);
    EXPECT_TRUE(PackFile(dir / "p.lzh", dir / name).ok());
    Packed p{ReadFile(dir / "p.lzh"), ReadFirstHeader(dir / "p.lzh")};
    RemoveFile(dir / "p.lzh");
    RemoveFile(dir / name);
    return p;
}

// Extracts `archive` into a fresh folder in which a file "victim.txt" already exists; the
// extraction must fail with `expected` and leave the folder exactly as it was.
void ExpectExtractionFails(const std::string& archive, LhaError expected) {
    TempDir dir;
    WriteFile(dir / "a.lzh", archive);
    const std::string out = dir / "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
    // The entry name in the damaged archives matches this file, so any write under that name would
    // change its "old" content.
    WriteFile(out + "victim.txt", "old");
    LhaStatus st = ExtractArchive(dir / "a.lzh", out);
    EXPECT_EQ(st.error, expected) << LhaErrorName(st.error) << ": " << st.detail;
    EXPECT_EQ(ListDir(out), std::set<std::string>{"victim.txt"});
    EXPECT_EQ(ReadFile(out + "victim.txt"), "old");
    // Checks the parent folder too, so nothing was written beside the output folder either.
    EXPECT_EQ(ListDir(dir.path()), (std::set<std::string>{"a.lzh", "out"}));
}

TEST(LhaDamage, CorruptedDataOrHeaderBytesFail) {
    TempDir dir;
    Packed text = Pack(dir, "victim.txt", testing::TextCorpus(100000, 9));
    Packed random = Pack(dir, "victim.txt", testing::RandomBytes(3000, 9));
    ASSERT_EQ(text.header.method, "-lh5-");
    ASSERT_EQ(random.header.method, "-lh0-");
    struct Case {
        const char* label;
        const Packed* packed;
        size_t offset;
        LhaError expected;
        // The default mask 0x10 toggles bit 4 of the byte; for example 0x61 becomes 0x71.
        uint8_t flip = 0x10;
    };
    const std::vector<Case> cases = {
        {"lh5 data, middle", &text, text.header.headerSize + text.header.compressedSize / 2, LhaError::BadData},
        // Only the last byte's top bit is sure to be data: the rest may be the zero padding.
        {"lh5 data, last byte", &text, text.header.headerSize + text.header.compressedSize - 1, LhaError::BadData,
         0x80},
        {"stored data", &random, random.header.headerSize + 1500, LhaError::BadData},
        {"header name byte", &text, text.header.headerSize - 8, LhaError::BadHeader},
        {"header size field", &text, 0, LhaError::BadHeader},
        {"header data CRC field", &text, 21, LhaError::BadHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bad = c.packed->bytes;
        // XOR toggles only the bits set in flip, so the byte always differs from the original.
        bad[c.offset] = static_cast<char>(bad[c.offset] ^ c.flip);
        ExpectExtractionFails(bad, c.expected);
    }
}

TEST(LhaDamage, CutArchivesFail) {
    TempDir dir;
    Packed text = Pack(dir, "victim.txt", testing::TextCorpus(50000, 3));
    Packed random = Pack(dir, "victim.txt", testing::RandomBytes(3000, 3));
    for (const Packed* p : {&text, &random}) {
        const size_t h = p->header.headerSize;
        // Cuts fall inside the header (1, 10, h - 1), just after it (h + 1), halfway into the data
        // and one data byte short; every one must read as Truncated rather than as a bad header or
        // bad data.
        for (size_t cut : {size_t{1}, size_t{10}, h - 1, h + 1, h + p->header.compressedSize / 2,
                           h + p->header.compressedSize - 1}) {
            SCOPED_TRACE(cut);
            ExpectExtractionFails(p->bytes.substr(0, cut), LhaError::Truncated);
        }
    }
}

// Writes `content` as a stored level-2 entry with the given name and directory fields and the
// given method, sums correct.
std::string CraftedArchive(const std::string& name, const std::string& dirField, const std::string& content,
                           const std::string& method = "-lh0-", int level = 2) {
    LhaEntryHeader h;
    // level defaults to 2; callers pass 0 or 1 to get the older layouts.
    h.level = level;
    h.method = method;
    h.compressedSize = h.originalSize = content.size();
    h.dataCrc = Crc16(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    // Levels 0 and 1 get a zero time here, so only level-2 crafted entries carry kFixedTime.
    h.rawTime = level >= 2 ? static_cast<uint32_t>(testing::kFixedTime) : 0;
    // Levels 0 and 1 keep the name in the base header; level 2 keeps it only in the file-name
    // extension below.
    if (level <= 1) h.baseName = name;
    // The two zero bytes reserve room for the header CRC field.
    if (level >= 1) h.ext.push_back({kExtHeaderCrc, std::string(2, '\0')});
    if (level >= 2) h.ext.push_back({kExtFileName, name});
    // An empty dirField adds no directory extension at all.
    if (!dirField.empty()) h.ext.push_back({kExtDirName, dirField});
    std::string header;
    EXPECT_TRUE(SerializeHeader(h, &header).ok());
    // The last '\0' is the end mark; tests that join entries drop it with pop_back so a single end
    // mark closes the archive.
    return header + content + std::string(1, '\0');
}

TEST(LhaDamage, HostileNamesAreRefusedAndNothingIsWritten) {
    struct Case {
        std::string name, dir;
        int level;
    };
    // Slashes are tried at level 2 and backslashes at levels 0 and 1, plus ".", the empty name and
    // a ".." reached through the directory field, split by the same byte the directory test below
    // uses.
    const std::vector<Case> cases = {
        {"../x", "", 2},  {"/abs", "", 2},       {"a/../../b", "", 2}, {".", "", 2},
        {"", "", 2},      {"x", "..\xFF", 2},    {"..\\x", "", 0},     {"\\abs", "", 0},
        {"..", "", 1},    {"a\\..\\..\\b", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " level " + std::to_string(c.level));
        // Every case runs at level 2, then again at its own level; for level-2 cases the second
        // run repeats the first.
        ExpectExtractionFails(CraftedArchive(c.name, c.dir, "payload"), LhaError::BadName);
        ExpectExtractionFails(CraftedArchive(c.name, c.dir, "payload", "-lh0-", c.level), LhaError::BadName);
    }
}

TEST(LhaDamage, UnsupportedMethodsAreNamedAsSuch) {
    for (const char* method : {"-lh1-", "-lzs-", "-lh8-", "-pm2-"}) {
        SCOPED_TRACE(method);
        ExpectExtractionFails(CraftedArchive("f.txt", "", "payload", method), LhaError::UnsupportedMethod);
    }
    // An empty file and a file holding just the end mark contain no entry, which is Unsupported
    // rather than BadHeader; bytes of another format fail as BadHeader.
    ExpectExtractionFails("", LhaError::Unsupported);                    // no entry at all
    ExpectExtractionFails(std::string(1, '\0'), LhaError::Unsupported);  // only the end mark
    ExpectExtractionFails("PK\x03\x04 not an lha archive at all......", LhaError::BadHeader);
}

TEST(LhaExtract, StoredDirectoriesAreDroppedAndDirectoryEntriesSkipped) {
    TempDir dir;
    LhaEntryHeader d;
    d.level = 2;
    d.method = "-lhd-";
    // A directory entry: method -lhd-, an empty file name and a directory field; no sizes or data
    // are set for it.
    d.ext = {{kExtHeaderCrc, std::string(2, '\0')}, {kExtFileName, ""}, {kExtDirName, "sub\xFF"}};
    std::string dirHeader;
    ASSERT_TRUE(SerializeHeader(d, &dirHeader).ok());
    std::string file = CraftedArchive("f.txt", "sub\xFFinner\xFF", "payload");
    WriteFile(dir / "a.lzh", dirHeader + file);
    // Extracting into dir itself makes the listing show that neither "sub" nor "inner" was
    // created: stored directories are dropped and f.txt lands at the top.
    ASSERT_TRUE(ExtractArchive(dir / "a.lzh", dir.path()).ok());
    EXPECT_EQ(ListDir(dir.path()), (std::set<std::string>{"a.lzh", "f.txt"}));
    EXPECT_EQ(ReadFile(dir / "f.txt"), "payload");
    EXPECT_EQ(testing::FileMtime(dir / "f.txt"), testing::kFixedTime);
}

TEST(LhaExtract, NameAndTimeComeFromTheHeadersThatCarryThem) {
    // Windows packers add FILETIMEs (0x41), which readers prefer to the base time; a code page of
    // 65001 marks a UTF-8 name.
    std::string fileTimes(24, '\0');
    // FILETIME counts 100-nanosecond intervals since 1601; adding the 11644473600 seconds between
    // 1601 and 1970, then multiplying by 10,000,000, turns kFixedTime into that count.
    const uint64_t modified = (static_cast<uint64_t>(testing::kFixedTime) + 11644473600ull) * 10000000ull;
    // The count is written little-endian into bytes 8 to 15, the second of three 8-byte fields;
    // the first and third stay zero.
    for (int i = 0; i < 8; ++i) fileTimes[8 + i] = static_cast<char>(modified >> (8 * i));
    std::string utf8Page = {'\xE9', '\xFD', 0, 0};  // 65001
    struct Case {
        const char* label;
        std::vector<LhaExtHeader> ext;
        uint32_t rawTime;
        const char* expectName;
    };
    // The code page is a 4-byte little-endian value: 0xFDE9 is 65001, and 0x03A4 in the CP932 case
    // is 932.
    const std::vector<Case> cases = {
        {"FILETIME", {{kExtFileName, "f.txt"}, {kExtWindowsTime, fileTimes}}, 12345, "f.txt"},
        {"UTF-8 code page", {{kExtFileName, "日本.txt"}, {kExtCodePage, utf8Page}}, 1588748888u, "日本.txt"},
        {"CP932 code page", {{kExtFileName, "\x93\xFA.txt"}, {kExtCodePage, {'\xA4', 3, 0, 0}}}, 1588748888u, "日.txt"},
    };
    // The FILETIME case gives rawTime 12345, so the mtime check passes only if the FILETIME field
    // wins over the base time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        LhaEntryHeader h;
        h.level = 2;
        h.method = "-lh0-";
        h.compressedSize = h.originalSize = 7;
        h.dataCrc = Crc16(reinterpret_cast<const uint8_t*>("payload"), 7);
        h.rawTime = c.rawTime;
        h.ext = c.ext;
        // Pushed after the case's extensions, whereas CraftedArchive puts it first, so the reader
        // must not depend on its position.
        h.ext.push_back({kExtHeaderCrc, std::string(2, '\0')});
        std::string header;
        ASSERT_TRUE(SerializeHeader(h, &header).ok());
        WriteFile(dir / "a.lzh", header + "payload" + std::string(1, '\0'));
        ASSERT_TRUE(ExtractArchive(dir / "a.lzh", dir.path()).ok());
        EXPECT_EQ(ReadFile(dir / c.expectName), "payload");
        EXPECT_EQ(testing::FileMtime(dir / c.expectName), testing::kFixedTime);
    }
}

TEST(LhaExtract, EveryFileEntryIsExtracted) {
    TempDir dir;
    std::string two = CraftedArchive("one.txt", "", "1");
    // Drops the first archive's end mark so the second header follows its data directly and the
    // reader must go on to the next entry.
    two.pop_back();
    two += CraftedArchive("two.txt", "", "22");
    WriteFile(dir / "a.lzh", two);
    ASSERT_TRUE(ExtractArchive(dir / "a.lzh", dir.path()).ok());
    EXPECT_EQ(ReadFile(dir / "one.txt"), "1");
    EXPECT_EQ(ReadFile(dir / "two.txt"), "22");
}

TEST(LhaExtract, SymlinkAtTheTargetIsReplacedNotFollowed) {
    TempDir dir;
    WriteFile(dir / "outside.txt", "keep me");
    const std::string out = dir / "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
    // out/f.txt starts as a symlink to a file outside the output folder.
    ASSERT_EQ(symlink((dir / "outside.txt").c_str(), (out + "f.txt").c_str()), 0);
    WriteFile(dir / "a.lzh", CraftedArchive("f.txt", "", "new content"));
    ASSERT_TRUE(ExtractArchive(dir / "a.lzh", out).ok());
    // Unchanged target content shows extraction did not write through the link.
    EXPECT_EQ(ReadFile(dir / "outside.txt"), "keep me");
    struct stat st {};
    // lstat inspects the link path itself, so S_ISREG proves the link was replaced by a regular
    // file.
    ASSERT_EQ(lstat((out + "f.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(out + "f.txt"), "new content");
}

TEST(LhaExtract, ExistingFileIsOverwrittenOnlyOnSuccess) {
    TempDir dir;
    WriteFile(dir / "f.txt", "old");
    std::string good = CraftedArchive("f.txt", "", "new");
    std::string bad = good;
    bad[bad.size() - 2] ^= 1;  // data byte
    WriteFile(dir / "a.lzh", bad);
    // The CRC mismatch fails the extraction while f.txt still reads "old"; only the good archive
    // afterwards replaces it.
    EXPECT_EQ(ExtractArchive(dir / "a.lzh", dir.path()).error, LhaError::BadData);
    EXPECT_EQ(ReadFile(dir / "f.txt"), "old");
    WriteFile(dir / "a.lzh", good);
    ASSERT_TRUE(ExtractArchive(dir / "a.lzh", dir.path()).ok());
    EXPECT_EQ(ReadFile(dir / "f.txt"), "new");
}

TEST(LhaExtract, WriteFailuresLeaveNoFile) {
    TempDir dir;
    WriteFile(dir / "victim.txt", testing::TextCorpus(200000, 5));
    ASSERT_TRUE(PackFile(dir / "a.lzh", dir / "victim.txt").ok());
    const std::string out = dir / "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
    // Budgets of 0, 100 and 150000 bytes fail the first write, an early write and a late one of
    // the 200000-byte output; each must leave out/ empty.
    for (int64_t budget : {0, 100, 150000}) {
        SCOPED_TRACE(budget);
        io_faults::FailWritesAfter(budget);
        LhaStatus st = ExtractArchive(dir / "a.lzh", out);
        io_faults::Reset();
        EXPECT_EQ(st.error, LhaError::Io);
        EXPECT_TRUE(ListDir(out).empty());
    }
    // An output folder that does not exist is reported as an I/O error.
    EXPECT_EQ(ExtractArchive(dir / "a.lzh", dir / "missing/").error, LhaError::Io);
}

// A crafted header that declares fewer bytes than its data makes: extraction stops at the
// declared size and fails, and no byte beyond it reaches the disk.
TEST(LhaExtract, DataBeyondTheDeclaredSizeIsNeverWritten) {
    TempDir dir;
    const Packed p = Pack(dir, "big.txt", testing::TextCorpus(200000, 4));
    ASSERT_EQ(p.header.method, "-lh5-");
    LhaEntryHeader h = p.header;
    // The data still decodes to 200000 bytes, but the header now declares 1000.
    h.originalSize = 1000;
    std::string header;
    ASSERT_TRUE(SerializeHeader(h, &header).ok());
    WriteFile(dir / "a.lzh", header + p.bytes.substr(p.header.headerSize));
    const std::string out = dir / "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    // RecordingCalls counts bytes written while ScopedFileSystemCalls routes the extractor's file
    // calls to it; the inner block ends the routing before the checks.
    RecordingCalls calls;
    LhaStatus st;
    {
        ScopedFileSystemCalls use(calls);
        st = ExtractArchive(dir / "a.lzh", out);
    }
    EXPECT_FALSE(st.ok());
    // At most the declared 1000 bytes may reach the disk even though decoding yields more.
    EXPECT_LE(calls.BytesWritten(), 1000u);
    EXPECT_TRUE(ListDir(out).empty());
}

// The free space of the output folder is checked against the declared size before a byte is
// written, and a disk that fills up while writing is told as a full disk, not as any I/O error.
TEST(LhaExtract, AFullDiskIsToldAsSuch) {
    TempDir dir;
    const std::string content = testing::TextCorpus(200000, 6);
    WriteFile(dir / "f.txt", content);
    ASSERT_TRUE(PackFile(dir / "a.lzh", dir / "f.txt").ok());
    const std::string out = dir / "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    const struct {
        const char* what;
        uint64_t freeBytes;
        // -1 leaves writes unfaulted; otherwise writes fail with writeError after that many bytes.
        int64_t writeBudget;
        int writeError;
        LhaError expected;
    } cases[] = {
        {"one byte short of room", content.size() - 1, -1, 0, LhaError::DiskFull},
        {"the disk fills up", UINT64_MAX, 100000, ENOSPC, LhaError::DiskFull},
        {"the quota is reached", UINT64_MAX, 0, EDQUOT, LhaError::DiskFull},
        {"a bad sector is no full disk", UINT64_MAX, 100000, EIO, LhaError::Io},
        {"room enough", content.size(), -1, 0, LhaError::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCalls calls;
        // freeBytes is what the replaced calls report as free space for the output folder.
        calls.freeBytes = c.freeBytes;
        if (c.writeBudget >= 0) calls.FailWritesAfter(c.writeBudget, c.writeError);
        LhaStatus st;
        {
            ScopedFileSystemCalls use(calls);
            st = ExtractArchive(dir / "a.lzh", out);
        }
        EXPECT_EQ(st.error, c.expected) << st.detail;
        // With free space below the content size no byte may be written at all; "one byte short"
        // has content.size() - 1 free and fails, while "room enough" has exactly content.size()
        // and succeeds.
        if (c.freeBytes < content.size()) {
            EXPECT_EQ(calls.BytesWritten(), 0u);
        }
        if (c.expected == LhaError::None) {
            EXPECT_EQ(ListDir(out), std::set<std::string>{"f.txt"});
        } else {
            EXPECT_TRUE(ListDir(out).empty());
        }
    }
}

TEST(LhaRename, RenamesTheEntryAndKeepsTheData) {
    TempDir dir;
    const std::string content = testing::TextCorpus(40000, 6);
    WriteFile(dir / "orig.txt", content);
    testing::SetFileMtime(dir / "orig.txt", testing::kFixedTime);
    ASSERT_TRUE(PackFile(dir / "a.lzh", dir / "orig.txt").ok());
    // A mode other than the packer's 0600 shows the rename keeps the archive's permissions.
    ASSERT_EQ(chmod((dir / "a.lzh").c_str(), 0640), 0);
    LhaStatus st = RenameEntry(dir / "a.lzh", "報告書 (2).txt");
    ASSERT_TRUE(st.ok()) << st.detail;
    struct stat info {};
    ASSERT_EQ(stat((dir / "a.lzh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    LhaEntryHeader h = ReadFirstHeader(dir / "a.lzh");
    // The new name is stored in the header's byte form, as with packing; extraction below maps it
    // back to the UTF-8 name.
    EXPECT_EQ(h.StoredName(), "\x95\xF1\x8D\x90\x8F\x91 (2).txt");
    const std::string out = dir / "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
    ASSERT_TRUE(ExtractArchive(dir / "a.lzh", out).ok());
    EXPECT_EQ(ListDir(out), std::set<std::string>{"報告書 (2).txt"});
    EXPECT_TRUE(ReadFile(out + "報告書 (2).txt") == content);
    EXPECT_EQ(testing::FileMtime(out + "報告書 (2).txt"), testing::kFixedTime);
}

TEST(LhaRename, RefusalsLeaveTheArchiveUntouched) {
    TempDir dir;
    WriteFile(dir / "orig.txt", "content");
    ASSERT_TRUE(PackFile(dir / "a.lzh", dir / "orig.txt").ok());
    const std::string before = ReadFile(dir / "a.lzh");
    // The first refusal is a character with no header form, the next a name holding a slash.
    EXPECT_EQ(RenameEntry(dir / "a.lzh", "smile\xF0\x9F\x98\x80").error, LhaError::BadName);
    EXPECT_EQ(RenameEntry(dir / "a.lzh", "sub/x").error, LhaError::BadName);
    // Writes fail after 10 bytes, so the rename fails partway; the byte comparison below shows the
    // archive kept its content across all three failures.
    io_faults::FailWritesAfter(10);
    EXPECT_EQ(RenameEntry(dir / "a.lzh", "other.txt").error, LhaError::Io);
    io_faults::Reset();
    EXPECT_EQ(ReadFile(dir / "a.lzh"), before);

    // Two file entries: which one to rename is not ours to guess.
    std::string two = CraftedArchive("one.txt", "", "1");
    two.pop_back();
    two += CraftedArchive("two.txt", "", "2");
    WriteFile(dir / "two.lzh", two);
    // With two file entries the rename is refused as Unsupported and the archive's bytes stay as
    // crafted.
    EXPECT_EQ(RenameEntry(dir / "two.lzh", "x.txt").error, LhaError::Unsupported);
    EXPECT_EQ(ReadFile(dir / "two.lzh"), two);
    // No temporary file from the failed rename remains beside the archives.
    EXPECT_EQ(ListDir(dir.path()), (std::set<std::string>{"a.lzh", "orig.txt", "two.lzh"}));
}

}  // namespace
}  // namespace orvekan
