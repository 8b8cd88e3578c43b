// The containers the pipelines write, compared byte for byte with digests of the containers that
// the earlier route (named work files, one pass per layer) wrote for the same input, key and
// clock; and containers made by that route, kept as fixtures, decrypted again.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/dos_time.h"
#include "common/file_io.h"
#include "engine/output_names.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::WriteFile;

const std::string kPrivate = "secret12";
constexpr BaseKey kFixedKey{0x3A7C, 0x11F2, 0x8B05, 0xC4E9};  // spread 5: data chunks of 35 bytes
constexpr time_t kFixedNow = 1700000000;                        // 2023-11-14 22:13:20 UTC
constexpr uint32_t kInputDate = (uint32_t((2021 - 1980) << 9 | 3 << 5 | 9) << 16) | (14u << 11 | 30u << 5);

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Random data for the stored cases, a repeating text for the compressed ones (so that the
// archive really holds compressed data).
std::string Payload(size_t size, bool compress) {
    if (!compress) return testing::RandomBytes(size, 11);
    std::string text;
    for (size_t i = 0; text.size() < size; ++i) text += "行 " + std::to_string(i * 7919 % 1000) + " abc\r\n";
    text.resize(size);
    return text;
}

class PipelineBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedTz_ = std::getenv("TZ") ? std::getenv("TZ") : "";
        hadTz_ = std::getenv("TZ") != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        context.programDir = dir / "program/";
        mkdir(context.programDir.c_str(), 0700);
        mkdir((dir / "out").c_str(), 0700);
        context.testSeam.baseKey = kFixedKey;
        context.testSeam.now = kFixedNow;
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", savedTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    EncryptStatus Encrypt(const std::string& plain, bool compress) {
        WriteFile(dir / "報告書.txt", plain);
        EXPECT_TRUE(SetFileDosDateTime(dir / "報告書.txt", kInputDate));
        return EncryptFile(context, {.inputPath = dir / "報告書.txt",
                                     .binaryPath = dir / "c.CRY",
                                     .textPath = dir / "c.TXT",
                                     .title = "題名",
                                     .fromName = "山田",
                                     .toName = "佐藤",
                                     .toPublicPassword = DerivePassword(0, kPrivate),
                                     .compress = compress});
    }

    // Probes `container` and decrypts it to `output` with the right password.
    DecryptStatus DecryptTo(const std::string& container, const std::string& output, bool replace = true) {
        ContainerSummary summary;
        EXPECT_EQ(ProbeContainer(container, summary), ProbeStatus::kOk) << container;
        int failures = 0;
        if (replace) RemoveFile(output);
        return RunDecryption(context, summary, failures, container, output, kPrivate).decryptStatus;
    }

    testing::TempDir dir;
    PipelineContext context;
    std::string savedTz_;
    bool hadTz_ = false;
};

struct GoldenCase {
    size_t size;
    bool compress;
    uint64_t binaryDigest;
    uint64_t armourDigest;
};

// Sizes around the frame (383, 384), multiples of the data chunk (35) and of the wrapping chunk
// (121 with this key and password), and a few MiB.
const GoldenCase kGolden[] = {
    {0, false, 0xa5a274f6433db8b9ull, 0xc859d848b4c6640ull},
    {1, false, 0x9a835ecabc63797bull, 0x12292592f6192d9eull},
    {383, false, 0x91fa0bec4aa05871ull, 0xc4d97fb401477ea4ull},
    {384, false, 0xbd73b60a8655d36bull, 0xd83be7d85873f46bull},
    {35 * 100, false, 0x424a997b1cd096adull, 0xbb2f7699c5e780c2ull},
    {121 * 35 * 3, false, 0xba1ee6fd7af0acc2ull, 0x3cf90e06108595b8ull},
    {3 * 1024 * 1024 + 17, false, 0xa8fc8508c74851ebull, 0xc9e6d86bc87baa52ull},
    {0, true, 0x31ae96d226499d8bull, 0xdf272dabd1331fa5ull},
    {1, true, 0x3c198374f5a7a5full, 0x71a5723516776281ull},
    // The compressed payloads are those of the cost-driven -lh5- parse (a different archive of
    // the same file than the earlier route's lazy parse; the container around it is the same).
    {384, true, 0xee6e040beae76176ull, 0x8c859a19f9999283ull},
    {200000, true, 0xccdd51783e8e86a5ull, 0xbe6a436b39ee35c7ull},
};

TEST_F(PipelineBytesTest, ContainersMatchTheEarlierRouteByteForByte) {
    for (const GoldenCase& c : kGolden) {
        ASSERT_EQ(Encrypt(Payload(c.size, c.compress), c.compress), EncryptStatus::kOk) << c.size;
        EXPECT_EQ(Fnv1a(ReadFile(dir / "c.CRY")), c.binaryDigest)
            << "binary, size " << c.size << (c.compress ? " compressed" : "") << std::hex << " 0x"
            << Fnv1a(ReadFile(dir / "c.CRY"));
        EXPECT_EQ(Fnv1a(ReadFile(dir / "c.TXT")), c.armourDigest)
            << "armour, size " << c.size << (c.compress ? " compressed" : "") << std::hex << " 0x"
            << Fnv1a(ReadFile(dir / "c.TXT"));
    }
}

TEST_F(PipelineBytesTest, TheBytesDoNotDependOnTheNumberOfThreads) {
    const std::string plain = Payload(5 * 1024 * 1024 + 3, false);
    std::string first;
    for (unsigned threads : {1u, 2u, 5u}) {
        context.threads = threads;
        ASSERT_EQ(Encrypt(plain, false), EncryptStatus::kOk) << threads;
        const std::string container = ReadFile(dir / "c.CRY") + ReadFile(dir / "c.TXT");
        if (first.empty()) first = container;
        EXPECT_TRUE(container == first) << threads << " threads";
        for (const char* name : {"c.CRY", "c.TXT"}) {
            EXPECT_EQ(DecryptTo(dir / name, dir / "out/p"), DecryptStatus::kOk);
            EXPECT_TRUE(ReadFile(dir / "out/p") == plain) << name << threads;
        }
    }
}

// The decryption reads in batches of whole chunks of both layers (2 096 325 bytes with this
// key: 495 times 35 x 121) and holds the last 128 bytes back as the trailer. Containers whose
// wrapped part ends just before, at and after a batch's end, the trailer whole in one batch or
// split across two, come back; a changed trailer is seen wherever it lies.
TEST_F(PipelineBytesTest, ContainersEndingAroundABatchBoundaryDecrypt) {
    constexpr size_t kBatch = 35 * 121 * 495;
    constexpr size_t kTrailer = 128;
    struct Case {
        size_t wrapped;  // payload and trailer
        bool tamper;     // flip a bit in every byte of the trailer
    };
    const Case cases[] = {
        {kBatch - 1, false},        {kBatch, false},           {kBatch + 1, false},
        {kBatch + 100, false},      {kBatch + 100, true},      {kBatch + kTrailer - 1, false},
        {kBatch + kTrailer, false}, {kBatch + kTrailer, true}, {kBatch + kTrailer + 1, false},
        {2 * kBatch + 64, false},   {2 * kBatch, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "wrapped " << c.wrapped << (c.tamper ? ", tampered" : ""));
        const std::string plain = Payload(c.wrapped - kTrailer, false);
        ASSERT_EQ(Encrypt(plain, false), EncryptStatus::kOk);
        std::string container = ReadFile(dir / "c.CRY");
        ASSERT_EQ(container.size(), kWorkBufferSize + c.wrapped);
        if (c.tamper) {
            for (size_t i = container.size() - kTrailer; i < container.size(); ++i) container[i] ^= 0x01;
            WriteFile(dir / "c.CRY", container);
            EXPECT_EQ(DecryptTo(dir / "c.CRY", dir / "out/p"), DecryptStatus::kTampered);
            continue;
        }
        EXPECT_EQ(DecryptTo(dir / "c.CRY", dir / "out/p"), DecryptStatus::kOk);
        EXPECT_TRUE(ReadFile(dir / "out/p") == plain);
    }
}

// Names in a folder that are not the given ones: what a failed run might have left behind.
std::vector<std::string> Strays(const std::string& folder, std::vector<std::string> expected) {
    std::vector<std::string> found;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == ".." || std::find(expected.begin(), expected.end(), n) != expected.end()) continue;
        found.push_back(n);
    }
    closedir(d);
    return found;
}

TEST_F(PipelineBytesTest, AWriteFaultLeavesTheOldOutputsAndTheInputAsTheyWere) {
    const std::string plain = Payload(3 * 1024 * 1024, false);
    for (bool compress : {false, true}) {
        for (int64_t after : {0, 200, 70000, 2 * 1024 * 1024 + 5, 5 * 1024 * 1024}) {
            WriteFile(dir / "c.CRY", "old binary");
            WriteFile(dir / "c.TXT", "old text");
            io_faults::FailWritesAfter(after);
            const EncryptStatus status = Encrypt(plain, compress);
            io_faults::Reset();
            EXPECT_NE(status, EncryptStatus::kOk) << after << compress;
            EXPECT_EQ(ReadFile(dir / "c.CRY"), "old binary") << after << compress;
            EXPECT_EQ(ReadFile(dir / "c.TXT"), "old text") << after << compress;
            EXPECT_TRUE(ReadFile(dir / "報告書.txt") == plain);
            EXPECT_EQ(Strays(dir.path(), {"c.CRY", "c.TXT", "報告書.txt", "program", "out"}),
                      std::vector<std::string>{})
                << after << compress;
            EXPECT_EQ(Strays(context.programDir, {}), std::vector<std::string>{});
        }
        ASSERT_EQ(Encrypt(plain, compress), EncryptStatus::kOk);
        for (const char* name : {"c.CRY", "c.TXT"}) {
            for (int64_t after : {0, 100, 1024 * 1024 + 7}) {
                WriteFile(dir / "out/p", "old plain");
                io_faults::FailWritesAfter(after);
                const DecryptStatus status = DecryptTo(dir / name, dir / "out/p", false);
                io_faults::Reset();
                EXPECT_NE(status, DecryptStatus::kOk) << name << after << compress;
                EXPECT_NE(status, DecryptStatus::kTampered) << name << after << compress;
                EXPECT_EQ(ReadFile(dir / "out/p"), "old plain") << name << after << compress;
                EXPECT_EQ(Strays(dir / "out", {"p"}), std::vector<std::string>{}) << name << after;
            }
        }
    }
}

TEST_F(PipelineBytesTest, ANameWithADoubleQuoteIsCompressedAndComesBack) {
    const std::string plain = Payload(5000, true);
    WriteFile(dir / "say \"hi\".txt", plain);
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "say \"hi\".txt",
                                    .binaryPath = dir / "q.CRY",
                                    .toPublicPassword = DerivePassword(0, kPrivate),
                                    .compress = true}),
              EncryptStatus::kOk);
    ContainerSummary summary;
    ASSERT_EQ(ProbeContainer(dir / "q.CRY", summary), ProbeStatus::kOk);
    EXPECT_EQ(summary.header.sourceName, "say \"hi\".txt");
    const std::string output = dir / "out/say \"hi\".txt";
    EXPECT_EQ(DecryptTo(dir / "q.CRY", output), DecryptStatus::kOk);
    EXPECT_EQ(ReadFile(output), plain);
}

TEST_F(PipelineBytesTest, ArmourWithLinuxLineEndsOrTrailingBlanksDecrypts) {
    const std::string plain = Payload(20000, false);
    ASSERT_EQ(Encrypt(plain, false), EncryptStatus::kOk);
    const std::string armour = ReadFile(dir / "c.TXT");
    ASSERT_EQ(std::system(("sed 's/\\r$//' '" + dir / "c.TXT" + "' > '" + dir / "lf.TXT'").c_str()), 0);
    std::string blanks;
    for (size_t pos = 0, next; (next = armour.find("\r\n", pos)) != std::string::npos; pos = next + 2) {
        blanks += armour.substr(pos, next - pos) + (next % 3 ? "  \n" : "\t\r\n");
    }
    WriteFile(dir / "blanks.TXT", blanks);
    for (const char* name : {"lf.TXT", "blanks.TXT"}) {
        ContainerSummary summary;
        ASSERT_EQ(ProbeContainer(dir / name, summary), ProbeStatus::kOk) << name;
        EXPECT_EQ(summary.kind, kKindArmoured);
        EXPECT_EQ(DecryptTo(dir / name, dir / "out/p"), DecryptStatus::kOk) << name;
        EXPECT_TRUE(ReadFile(dir / "out/p") == plain) << name;
    }
}

TEST_F(PipelineBytesTest, ProgressRisesToTheTotal) {
    const std::string plain = Payload(5 * 1024 * 1024, false);
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    context.progress = [&](uint64_t done, uint64_t total) { calls.emplace_back(done, total); };
    ASSERT_EQ(Encrypt(plain, false), EncryptStatus::kOk);
    ASSERT_GE(calls.size(), 2u);
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i].first, calls[i - 1].first);
    EXPECT_EQ(calls.back(), std::make_pair(uint64_t{plain.size()}, uint64_t{plain.size()}));
}

// A sparse file just over 4 GiB costs no disk space; where the file system cannot make one the
// case is skipped.
TEST_F(PipelineBytesTest, CompressionOfMoreThan4GiBIsRefusedUpFront) {
    const std::string big = dir / "big.bin";
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const bool sparse = ftruncate(fd, (int64_t{1} << 32) + 1) == 0;
    close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(EncryptFile(context, {.inputPath = big,
                                    .binaryPath = dir / "big.CRY",
                                    .toPublicPassword = DerivePassword(0, kPrivate),
                                    .compress = true}),
              EncryptStatus::kTooLargeToCompress);
    EXPECT_FALSE(FileExists(dir / "big.CRY"));
}

// True when both files hold the same bytes, compared a block at a time.
bool SameContent(const std::string& a, const std::string& b) {
    InFile x, y;
    if (!x.Open(a) || !y.Open(b)) return false;
    std::vector<uint8_t> bx(1 << 20), by(1 << 20);
    for (;;) {
        const size_t nx = x.Read(bx.data(), bx.size());
        const size_t ny = y.Read(by.data(), by.size());
        if (nx != ny || std::memcmp(bx.data(), by.data(), nx) != 0) return false;
        if (nx == 0) return !x.Failed() && !y.Failed();
    }
}

// Files over 4 GiB in both forms. The input is sparse, with data around the 4 GiB mark and at
// its end; the containers are not, so the run writes about 14 GiB: it runs only when
// ORVEKAN_LARGE_FILE_TESTS is set.
TEST_F(PipelineBytesTest, FilesOver4GiBMakeTheRoundTrip) {
    if (!std::getenv("ORVEKAN_LARGE_FILE_TESTS")) GTEST_SKIP() << "set ORVEKAN_LARGE_FILE_TESTS=1 to run";
    const std::string big = dir / "big.bin";
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const int64_t size = (int64_t{1} << 32) + 4097;
    if (ftruncate(fd, size) != 0) {
        close(fd);
        GTEST_SKIP() << "no sparse files here";
    }
    const std::string marks = testing::RandomBytes(8192, 9);
    for (int64_t at : {int64_t{0}, (int64_t{1} << 32) - 4096, size - 8192}) {
        ASSERT_EQ(pwrite(fd, marks.data(), marks.size(), at), static_cast<ssize_t>(marks.size()));
    }
    close(fd);
    context.testSeam = {};
    ASSERT_EQ(EncryptFile(context, {.inputPath = big,
                                    .binaryPath = dir / "big.CRY",
                                    .textPath = dir / "big.TXT",
                                    .toPublicPassword = DerivePassword(0, kPrivate)}),
              EncryptStatus::kOk);
    for (const char* name : {"big.CRY", "big.TXT"}) {
        EXPECT_EQ(DecryptTo(dir / name, dir / "out/big.bin"), DecryptStatus::kOk) << name;
        EXPECT_TRUE(SameContent(big, dir / "out/big.bin")) << name;
        RemoveFile(dir / name);
    }
}

// Containers written by the earlier route from the same 1000 random bytes (seed 11), dated
// 2021-03-09 14:30 local time, in every form: they decrypt to those bytes with that date.
TEST_F(PipelineBytesTest, ContainersOfTheEarlierRouteDecryptTheSame) {
    for (const char* name : {"stored.CRY", "stored.TXT", "packed.CRY", "packed.TXT"}) {
        const std::string input = testing::FixturePath(std::string("engine/earlier/") + name);
        ContainerSummary summary;
        ASSERT_EQ(ProbeContainer(input, summary), ProbeStatus::kOk) << name;
        EXPECT_EQ(summary.header.sourceName, "plain.bin") << name;
        int failures = 0;
        const std::string output = dir / "out/plain.bin";
        RemoveFile(output);
        const DecryptionRun run =
            RunDecryption(context, summary, failures, input, output, kPrivate);
        EXPECT_EQ(run.decryptStatus, DecryptStatus::kOk) << name;
        EXPECT_EQ(ReadFile(output), testing::RandomBytes(1000, 11)) << name;
        EXPECT_EQ(static_cast<uint32_t>(FileDosDateTime(output)), kInputDate) << name;
    }
}

}  // namespace
}  // namespace orvekan
