/*
 * Tests the encryption and decryption pipelines end to end. EncryptFile turns a plain file into a
 * binary container, an armoured text container, or both; ProbeContainer reads a container's header
 * into a ContainerSummary; ResolveOutputName settles the output path; RunDecryption or
 * DecryptContainer then writes the plain file back. Each test gets a fresh temporary folder
 * holding the program folder (context.programDir) and out/, plus a public password derived from
 * kPrivate. Most tests check that the program folder ends empty, meaning no work file was left
 * behind. CancelledRunTest raises a stop flag from the progress callback, so the run is stopped at
 * the same point every time.
 */
#include "engine/pipelines.h"

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archiver/unnamed_temp.h"
#include "common/dos_time.h"
#include "common/file_io.h"
#include "engine/output_names.h"
#include "engine/password.h"
#include "engine/work_files.h"
#include "messages/prompted_settling.h"
#include "support/container_files.h"
#include "support/recording_calls.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::FolderNames;
using testing::ReadFile;
using testing::WrapContainer;
using testing::WriteContainer;
using testing::WriteFile;

// The private password used to decrypt. SetUp derives pub from it, so containers addressed to pub
// open with kPrivate and fail with any other password, such as "wrong123".
const std::string kPrivate = "secret12";

class PipelineTest : public ::testing::Test {
protected:
    // programDir ends in a slash, so the sweep test can build work-file paths by plain
    // concatenation, as in p + "temp.lzh".
    void SetUp() override {
        context.programDir = dir / "program/";
        mkdir(context.programDir.c_str(), 0700);
        mkdir((dir / "out").c_str(), 0700);
        pub = DerivePassword(0, kPrivate);
    }
    // Clears any write fault armed by io_faults::FailWritesAfter, so a failing limit never carries
    // over into the next test.
    void TearDown() override { io_faults::Reset(); }

    // The names in the program folder; an empty result means the pipeline left no work file there.
    std::vector<std::string> ProgramDirFiles() { return FolderNames(context.programDir); }

    // Probes `container` and decrypts it to out/ under the name the header gives.
    DecryptStatus Decrypt(const std::string& container, std::string* outputPath = nullptr,
                const std::string& privatePassword = kPrivate) {
        ContainerSummary summary;
        EXPECT_EQ(ProbeContainer(container, summary), ProbeStatus::kOk);
        // No answers are queued. Every caller removes its output before decrypting to the same
        // name again, so the name under out/ is always free here.
        testing::ScriptedPrompt prompt;
        const SettledOutput settled = ResolveOutputName(dir / "out/", summary.header.sourceName, container, prompt);
        const std::string& output = settled.path;
        // The summary carries whether the settled name differs from the one in the header, and
        // RunDecryption reads it from there.
        summary.renameOnExtract = settled.renamed;
        if (outputPath) *outputPath = output;
        // A fresh count of wrong passwords for each call. WrongPasswordsCountToFive shows how
        // RunDecryption raises this count and resets it.
        int failures = 0;
        const DecryptionRun run =
            RunDecryption(context, summary, failures, container, output, privatePassword);
        // kRan means the run went ahead with its paths and password. The returned DecryptStatus
        // then tells how the deciphering itself ended.
        EXPECT_EQ(run.status, RunStatus::kRan);
        return run.decryptStatus;
    }

    testing::TempDir dir;
    PipelineContext context;
    std::string pub;
};

// Sizes 0 and 1 cover the empty and single-byte edge cases. 200000 uses one repeated byte, so it
// packs well, while the other sizes use random bytes.
TEST_F(PipelineTest, EndToEndInEveryFormAndNoWorkFileRemains) {
    for (bool compress : {false, true}) {
        for (size_t size : {0, 1, 37, 5000, 200000}) {
            const std::string plain = size == 200000 ? std::string(size, 'x') : testing::RandomBytes(size, 3);
            // A non-ASCII name checks that the header stores the UTF-8 name intact, since the
            // output must come back as out/報告書.txt.
            WriteFile(dir / "報告書.txt", plain);
            // A DOS date-time: date (40 << 9 | 5 << 5 | 6) = 20646 in the high 16 bits, meaning
            // 2020-05-06, and time 7 << 11 = 14336 in the low bits, meaning 07:00:00. The check
            // below expects it to survive the round trip.
            ASSERT_TRUE(SetFileDosDateTime(dir / "報告書.txt", (uint32_t((2020 - 1980) << 9 | 5 << 5 | 6) << 16) | (7u << 11)));
            const EncryptStatus status = EncryptFile(context, {.inputPath = dir / "報告書.txt",
                                                               .binaryPath = dir / "c.CRY",
                                                               .textPath = dir / "c.TXT",
                                                               .title = "題名",
                                                               .fromName = "山田",
                                                               .toName = "佐藤",
                                                               .toPublicPassword = pub,
                                                               .compress = compress});
            ASSERT_EQ(status, EncryptStatus::kOk) << size << compress;
            // Encryption alone must already leave the program folder empty, before any decryption
            // runs.
            EXPECT_TRUE(ProgramDirFiles().empty());
            // One EncryptFile call wrote both containers, and each must decrypt to the same plain
            // bytes and date-time.
            for (const char* container : {"c.CRY", "c.TXT"}) {
                std::string output;
                ASSERT_EQ(Decrypt(dir / container, &output), DecryptStatus::kOk) << container << size << compress;
                EXPECT_EQ(output, dir / "out/報告書.txt");
                EXPECT_EQ(ReadFile(output), plain) << container << size << compress;
                EXPECT_EQ(FileDosDateTime(output), FileDosDateTime(dir / "報告書.txt"));
                EXPECT_TRUE(ProgramDirFiles().empty()) << container;
                // Removing the output keeps out/報告書.txt free for the next container and the next
                // round.
                RemoveFile(output);
            }
        }
    }
}

TEST_F(PipelineTest, TextOnlyLeavesNoWorkFileAndTheInputIsNeverRemoved) {
    WriteFile(dir / "in.dat", "payload");
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "in.dat",
                                    .textPath = dir / "t.txt",
                                    .toPublicPassword = pub}),
              EncryptStatus::kOk);
    EXPECT_EQ(ReadFile(dir / "in.dat"), "payload");  // its caller deletes it, when asked to
    EXPECT_TRUE(ProgramDirFiles().empty());
    // With title, sender and recipient left empty, the armour carries no information lines.
    const std::string armour = ReadFile(dir / "t.txt");
    EXPECT_EQ(armour.find("   Title"), std::string::npos);  // empty fields: no information lines

    // A write that fails part-way: a failure status, and the input is kept.
    WriteFile(dir / "in.dat", testing::RandomBytes(100000, 8));
    // The limits fall at 100 bytes, mid-way through the 100000-byte input, and past its size. The
    // failure therefore comes at different stages of writing the two containers.
    for (int64_t after : {100, 50000, 150000}) {
        io_faults::FailWritesAfter(after);
        const EncryptStatus status = EncryptFile(context, {.inputPath = dir / "in.dat",
                                                           .binaryPath = dir / "b.cry",
                                                           .textPath = dir / "b.txt",
                                                           .toPublicPassword = pub});
        // Reset at once, so the test's own later writes and the next EncryptFile are not failed by
        // a leftover limit.
        io_faults::Reset();
        EXPECT_NE(status, EncryptStatus::kOk) << after;
        EXPECT_TRUE(FileExists(dir / "in.dat")) << after;
        EXPECT_TRUE(ProgramDirFiles().empty()) << after;
        // Besides the program folder, no staged partial output may stay next to the intended
        // containers.
        EXPECT_TRUE(testing::StagedFilesIn(dir.path()).empty()) << after;
    }
    // A missing input gives kCannotOpen. An output in a folder that does not exist gives
    // kCannotCreate, and in both cases the input stays.
    EXPECT_EQ(EncryptFile(context, {.inputPath = dir / "missing",
                                    .binaryPath = dir / "b.cry",
                                    .toPublicPassword = pub}),
              EncryptStatus::kCannotOpen);
    EXPECT_EQ(EncryptFile(context, {.inputPath = dir / "in.dat",
                                    .binaryPath = dir / "no/dir.cry",
                                    .toPublicPassword = pub}),
              EncryptStatus::kCannotCreate);
    EXPECT_TRUE(FileExists(dir / "in.dat"));
}

// The stored name keeps at most 70 characters of the base, then the extension. A 75-character base
// comes back as its first 70 plus ".txt", with and without packing.
TEST_F(PipelineTest, LongNamesAreStoredShortenedWithTheirExtension) {
    const std::string base(75, 'n');
    for (bool compress : {false, true}) {
        WriteFile(dir / (base + ".txt"), "long name");
        ASSERT_EQ(EncryptFile(context, {.inputPath = dir / (base + ".txt"),
                                        .binaryPath = dir / "l.cry",
                                        .toPublicPassword = pub,
                                        .compress = compress}),
                  EncryptStatus::kOk);
        std::string output;
        ASSERT_EQ(Decrypt(dir / "l.cry", &output), DecryptStatus::kOk);
        EXPECT_EQ(output, dir / ("out/" + base.substr(0, 70) + ".txt"));
        EXPECT_EQ(ReadFile(output), "long name");
        RemoveFile(output);
    }
    // Only the folder part is dropped from a short name: both dots and the last extension stay.
    EXPECT_EQ(StoredSourceName("/x/a.cpp.c"), "a.cpp.c");
    // 36 two-byte characters: the cut never splits one.
    std::string kanji;
    for (int i = 0; i < 36; ++i) kanji += "漢";
    // The expected name keeps 35 of the 36 characters, the first 105 bytes of the UTF-8 string,
    // followed by ".doc".
    EXPECT_EQ(StoredSourceName(kanji + ".doc"), kanji.substr(0, 35 * 3) + ".doc");
}

TEST_F(PipelineTest, TamperingAndCutContainers) {
    WriteFile(dir / "p.bin", testing::RandomBytes(3000, 4));
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "p.bin",
                                    .binaryPath = dir / "p.cry",
                                    .textPath = dir / "p.txt",
                                    .toPublicPassword = pub}),
              EncryptStatus::kOk);
    std::string bytes = ReadFile(dir / "p.cry");
    // Flipping the lowest bit of one byte inside the ciphertext must be caught as tampering rather
    // than decrypted silently.
    bytes[1000] ^= 0x01;
    WriteFile(dir / "tampered.cry", bytes);
    std::string output;
    EXPECT_EQ(Decrypt(dir / "tampered.cry", &output), DecryptStatus::kTampered);
    EXPECT_EQ(FileSize(output), 3000);  // a warning: the output stays
    RemoveFile(output);

    // A container cut behind its header: never read before the start, a failure, no work file.
    ContainerSummary summary;
    ASSERT_EQ(ProbeContainer(dir / "p.cry", summary), ProbeStatus::kOk);
    // 256 and 383 bytes cut at or near the end of the header block; 300 and 2000 cut inside it or
    // inside the payload. Either failure status is accepted.
    for (size_t cut : {size_t(256), size_t(300), size_t(383), size_t(2000)}) {
        WriteFile(dir / "cut.cry", ReadFile(dir / "p.cry").substr(0, cut));
        // Binary kind and not compressed, matching how p.cry was written.
        const DecryptStatus status =
            DecryptContainer(context, {.kind = kKindBinary,
                                       .compressed = false,
                                       .inputPath = dir / "cut.cry",
                                       .outputPath = dir / "out/cut.bin",
                                       .publicPassword = pub,
                                       .key = summary.key,
                                       .fileDateTime = summary.header.fileDateTime});
        EXPECT_TRUE(status == DecryptStatus::kBadContainer || status == DecryptStatus::kTampered) << cut << " " << static_cast<int>(status);
        EXPECT_TRUE(ProgramDirFiles().empty()) << cut;
    }
    // An armour cut after its header lines.
    const std::string armour = ReadFile(dir / "p.txt");
    // Half an armour keeps its header lines but loses the rest of the body and its end. That must
    // be reported as kTampered, not as an unreadable container.
    WriteFile(dir / "cut.txt", armour.substr(0, armour.size() / 2));
    DecryptStatus status = DecryptContainer(context, {.kind = kKindArmoured,
                                                      .compressed = false,
                                                      .inputPath = dir / "cut.txt",
                                                      .outputPath = dir / "out/cut2.bin",
                                                      .publicPassword = pub,
                                                      .key = summary.key,
                                                      .fileDateTime = summary.header.fileDateTime});
    EXPECT_EQ(status, DecryptStatus::kTampered);
    EXPECT_TRUE(ProgramDirFiles().empty());
}

TEST_F(PipelineTest, PayloadOfAnExactMultipleOfTheChunkLength) {
    // The chunk length follows from the random key: encrypt until it divides the payload.
    const std::string plain = testing::RandomBytes(37 * 36, 5);  // a multiple of 36 and of 37
    WriteFile(dir / "m.bin", plain);
    bool found = false;
    // Each EncryptFile call draws a new random key, so repeating it up to 200 times tries many
    // chunk lengths until one divides the payload.
    for (int attempt = 0; attempt < 200 && !found; ++attempt) {
        ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "m.bin",
                                        .binaryPath = dir / "m.cry",
                                        .toPublicPassword = pub}),
                  EncryptStatus::kOk);
        ContainerSummary summary;
        ASSERT_EQ(ProbeContainer(dir / "m.cry", summary), ProbeStatus::kOk);
        // The chunk length is KeySpread(key) + 30, the same sum the test comment describes.
        found = plain.size() % (KeySpread(summary.key) + 30u) == 0;
    }
    ASSERT_TRUE(found);
    std::string output;
    ASSERT_EQ(Decrypt(dir / "m.cry", &output), DecryptStatus::kOk);
    EXPECT_EQ(ReadFile(output), plain);
}

TEST_F(PipelineTest, WrongPasswordsCountToFive) {
    WriteFile(dir / "p.bin", "x");
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "p.bin",
                                    .binaryPath = dir / "p.cry",
                                    .toPublicPassword = pub}),
              EncryptStatus::kOk);
    ContainerSummary summary;
    ASSERT_EQ(ProbeContainer(dir / "p.cry", summary), ProbeStatus::kOk);
    int failures = 0;
    // Wrong attempts 1 to 4 leave the count at 1 to 4. The fifth asks for a cleared screen and
    // sets the count back to 0.
    for (int i = 1; i <= 5; ++i) {
        DecryptionRun run = RunDecryption(context, summary, failures, dir / "p.cry", dir / "out/p.bin", "wrong123");
        EXPECT_EQ(run.status, RunStatus::kWrongPassword);
        EXPECT_EQ(run.clearScreen, i == 5);
        EXPECT_EQ(failures, i == 5 ? 0 : i);
    }
    // Four more wrong attempts leave the count at 4, and the correct password then both decrypts
    // and resets it to 0.
    for (int i = 0; i < 4; ++i) RunDecryption(context, summary, failures, dir / "p.cry", dir / "out/p.bin", "wrong123");
    EXPECT_EQ(RunDecryption(context, summary, failures, dir / "p.cry", dir / "out/p.bin", kPrivate).decryptStatus, DecryptStatus::kOk);
    EXPECT_EQ(failures, 0);
    // An empty container path or an empty output path stops the run with kMissingPath before any
    // decryption.
    EXPECT_EQ(RunDecryption(context, summary, failures, "", dir / "o", kPrivate).status, RunStatus::kMissingPath);
    EXPECT_EQ(RunDecryption(context, summary, failures, dir / "p.cry", "", kPrivate).status, RunStatus::kMissingPath);
}

TEST_F(PipelineTest, VersionTags) {
    WriteFile(dir / "p.bin", "x");
    for (const auto& [tag, expected] : std::vector<std::pair<std::string, ProbeStatus>>{
             {"QX:Ver.01.01", ProbeStatus::kOk}, {"QX:Ver.01.02", ProbeStatus::kOk}, {"QX:Ver.02.01", ProbeStatus::kOk},
             {"QX:Ver.02.04", ProbeStatus::kBadVersion}}) {
        // A header built by hand, so that only the version tag differs between cases. Tags 01.01,
        // 01.02 and 02.01 are accepted, and 02.04 is rejected.
        ContainerHeader h;
        h.versionTag = tag;
        h.toPublicPassword = pub;
        h.sourceName = "p.bin";
        WorkBuffer work{};
        // BuildHeaderBlock fills the work buffer and returns the offset where the header data
        // ends. WriteContainer writes p.bin's bytes after that point.
        const int offset = BuildHeaderBlock(h, work);
        ASSERT_EQ(WriteContainer(dir / "p.bin", dir / "v.cry", work, offset), 0);
        ContainerSummary summary;
        EXPECT_EQ(ProbeContainer(dir / "v.cry", summary), expected) << tag;
    }
    ContainerSummary summary;
    // A plain file is reported as not a container, and a path that does not exist as kCannotOpen.
    EXPECT_EQ(ProbeContainer(dir / "p.bin", summary), ProbeStatus::kNotContainer);
    EXPECT_EQ(ProbeContainer(dir / "none.cry", summary), ProbeStatus::kCannotOpen);
}

TEST_F(PipelineTest, CompressedContainerToANumberedName) {
    WriteFile(dir / "doc.txt", std::string(10000, 'z'));
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "doc.txt",
                                    .binaryPath = dir / "d.cry",
                                    .toPublicPassword = pub,
                                    .compress = true}),
              EncryptStatus::kOk);
    // Occupies the name from the header, so that ResolveOutputName must choose another.
    WriteFile(dir / "out/doc.txt", "existing");
    ContainerSummary summary;
    ASSERT_EQ(ProbeContainer(dir / "d.cry", summary), ProbeStatus::kOk);
    EXPECT_TRUE(summary.header.compressed);
    testing::ScriptedPrompt prompt;
    // With Cancel and then Ok queued, the settled name becomes out/doc0.txt, and the existing
    // out/doc.txt keeps its content.
    prompt.Queue(PromptAnswer::Cancel);
    prompt.Queue(PromptAnswer::Ok);
    const SettledOutput settled = ResolveOutputName(dir / "out/", summary.header.sourceName, dir / "d.cry", prompt);
    const std::string& output = settled.path;
    summary.renameOnExtract = settled.renamed;
    int failures = 0;
    EXPECT_EQ(RunDecryption(context, summary, failures, dir / "d.cry", output, kPrivate).decryptStatus, DecryptStatus::kOk);
    EXPECT_EQ(output, dir / "out/doc0.txt");
    EXPECT_EQ(ReadFile(output), std::string(10000, 'z'));
    EXPECT_EQ(ReadFile(dir / "out/doc.txt"), "existing");
    EXPECT_TRUE(ProgramDirFiles().empty());
}

TEST_F(PipelineTest, AnArchiveWithMoreThanOneEntryWritesNothing) {
    // A received container is the sender's to shape: its archive may hold several files.
    ContainerHeader h;
    h.toPublicPassword = pub;
    h.sourceName = "one.txt";
    // Marked compressed, so decryption tries to extract the two-entry archive written as the
    // payload.
    h.compressed = true;
    WorkBuffer work{};
    const int offset = BuildHeaderBlock(h, work);
    ASSERT_EQ(WriteContainer(testing::FixturePath("engine/two-entries.lzh"), dir / "first.cry", work, offset), 0);
    // first.cry has only the built header in front of the archive; WrapContainer turns it into
    // hostile.cry, the file that is probed and decrypted.
    ASSERT_EQ(WrapContainer(dir / "first.cry", dir / "hostile.cry", pub), 0);
    ContainerSummary summary;
    ASSERT_EQ(ProbeContainer(dir / "hostile.cry", summary), ProbeStatus::kOk);
    ASSERT_TRUE(summary.header.compressed);
    int failures = 0;
    const DecryptionRun run = RunDecryption(context, summary, failures, dir / "hostile.cry",
                                            dir / "out/one.txt", kPrivate);
    // Extraction fails as a whole: the loop below counts every entry in out/ other than "." and
    // "..", and expects none, neither the first entry nor a partial file.
    EXPECT_EQ(run.decryptStatus, DecryptStatus::kExtractFailed);
    DIR* d = opendir((dir / "out").c_str());
    int entries = 0;
    while (dirent* e = readdir(d)) entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    EXPECT_EQ(entries, 0);
    EXPECT_TRUE(ProgramDirFiles().empty());
}

// A packed archive of a small file is staged in memory only: it works with no data folder to
// write in. A larger one needs the folder (and leaves nothing in it).
TEST_F(PipelineTest, SmallArchivesAreStagedInMemoryLargerOnesInTheDataFolder) {
    // Saved so the data folder can be restored once the no-folder case has been checked.
    const std::string programDir = context.programDir;
    const std::string small = testing::RandomBytes(100000, 5);
    // Random bytes do not pack smaller, so the container is as large as the archive.
    const std::string large = testing::RandomBytes(UnnamedTempFile::kInMemoryLimit + 1, 6);

    // A data folder that does not exist: only the in-memory path can succeed.
    context.programDir = dir / "missing/";
    WriteFile(dir / "small.txt", small);
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "small.txt",
                                    .binaryPath = dir / "s.CRY",
                                    .textPath = dir / "s.TXT",
                                    .toPublicPassword = pub,
                                    .compress = true}),
              EncryptStatus::kOk);
    // Both containers of the small file decrypt without a data folder as well.
    for (const char* container : {"s.CRY", "s.TXT"}) {
        std::string output;
        ASSERT_EQ(Decrypt(dir / container, &output), DecryptStatus::kOk) << container;
        EXPECT_EQ(ReadFile(output), small);
        RemoveFile(output);
    }
    WriteFile(dir / "large.txt", large);
    // The large archive cannot be staged without the folder: kCannotCreate, and no container is
    // written.
    EXPECT_EQ(EncryptFile(context, {.inputPath = dir / "large.txt",
                                    .binaryPath = dir / "l.CRY",
                                    .toPublicPassword = pub,
                                    .compress = true}),
              EncryptStatus::kCannotCreate);
    EXPECT_FALSE(FileExists(dir / "l.CRY"));

    context.programDir = programDir;
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "large.txt",
                                    .binaryPath = dir / "l.CRY",
                                    .toPublicPassword = pub,
                                    .compress = true}),
              EncryptStatus::kOk);
    EXPECT_TRUE(ProgramDirFiles().empty());
    std::string output;
    ASSERT_EQ(Decrypt(dir / "l.CRY", &output), DecryptStatus::kOk);
    EXPECT_EQ(ReadFile(output), large);
    EXPECT_TRUE(ProgramDirFiles().empty());
    RemoveFile(output);

    // Decrypting the large compressed container also needs the folder. It fails with kCannotCreate
    // and leaves no output.
    context.programDir = dir / "missing/";
    EXPECT_EQ(Decrypt(dir / "l.CRY", &output), DecryptStatus::kCannotCreate);
    EXPECT_FALSE(FileExists(output));
}

TEST_F(PipelineTest, StaleWorkFilesOfEarlierVersionsAreSweptWithoutFollowingLinks) {
    // Builds every kind of leftover in the program folder: archive and cipher work files, mail
    // editor files, an extract tree, and links pointing outside the folder.
    const std::string& p = context.programDir;
    WriteFile(p + "temp.lzh", "archive");
    WriteFile(p + "temp1.cry", "first layer");
    // What a killed mail editor left: its plain and cipher text.
    WriteFile(p + "mailtmp.txt", "plain mail");
    WriteFile(p + "mailcry.txt", "cipher mail");
    mkdir((p + "extract").c_str(), 0700);
    mkdir((p + "extract/sub").c_str(), 0700);
    WriteFile(p + "extract/sub/plain.txt", "plain");
    // Links at the names, and inside the folder, lead to the person's files: those stay.
    WriteFile(dir / "victim", "keep");
    mkdir((dir / "victims").c_str(), 0700);
    WriteFile(dir / "victims/v", "keep too");
    // A link named like a work file, pointing at a file outside the program folder.
    ASSERT_EQ(symlink((dir / "victim").c_str(), (p + "temp2.cry").c_str()), 0);
    ASSERT_EQ(symlink((dir / "victims").c_str(), (p + "extract/link").c_str()), 0);
    // Not a work-file name, so the sweep must keep it.
    WriteFile(p + "addbook.csv", "not a work file");

    SweepStaleWorkFiles(p);
    // Only addbook.csv remains: every work name, the link at temp2.cry, and the whole extract tree
    // are gone, while the files the links pointed to are unchanged.
    EXPECT_EQ(ProgramDirFiles(), std::vector<std::string>{"addbook.csv"});
    EXPECT_EQ(ReadFile(dir / "victim"), "keep");
    EXPECT_EQ(ReadFile(dir / "victims/v"), "keep too");
    // A symbolic link in place of the folder itself goes, and the folder it names stays.
    ASSERT_EQ(symlink((dir / "victims").c_str(), (p + "extract").c_str()), 0);
    SweepStaleWorkFiles(p);
    EXPECT_EQ(ReadFile(dir / "victims/v"), "keep too");
    EXPECT_EQ(ProgramDirFiles(), std::vector<std::string>{"addbook.csv"});
}

}  // namespace
}  // namespace orvekan

namespace orvekan {
namespace {

// A stop asked for while the run is under way (from its own progress report, so the moment is
// the same every time): the run says it was stopped, leaves no output or staged file and keeps
// its input as it was.
class CancelledRunTest : public PipelineTest {
protected:
    // The progress callback raises the flag once `afterBytes` bytes are reported done, and
    // counts the reports after that.
    void StopAfter(uint64_t afterBytes) {
        // Reset for each case, because one fixture runs several cases in a loop.
        cancel = false;
        reportsAfterStop = 0;
        // The pipeline reads the stop flag through this pointer.
        context.cancel = &cancel;
        context.progress = [this, afterBytes](uint64_t done, uint64_t) {
            // Counted before the flag is set, so the report that raises it is not counted; only
            // reports after the stop add to the count.
            if (cancel) ++reportsAfterStop;
            if (done >= afterBytes) cancel = true;
        };
    }
    std::atomic<bool> cancel{false};
    int reportsAfterStop = 0;
};

// 6 MiB of log lines pack well and reach the packing stage. 7 MiB of random bytes is enciphered
// unpacked.
TEST_F(CancelledRunTest, EncryptionStopsWhilePackingOrEncipheringAndLeavesOnlyItsInput) {
    // Text compresses: packing reports per MiB and the cipher per batch of about 2 MiB.
    std::string text;
    while (text.size() < 6u * 1024 * 1024) text += "2026-12-13 04:35:04 INFO line " + std::to_string(text.size()) + "\n";
    const std::string random = testing::RandomBytes(7u * 1024 * 1024, 11);
    const struct {
        const std::string* plain;
        bool compress;
        uint64_t after;  // in the progress's units
    } cases[] = {
        {&text, true, 1},                      // packing, at its first report
        {&text, true, 9u * 1024 * 1024},       // packing, later on (reports count 4/5 of the bar)
        {&random, false, 1},                   // enciphering, after the first batch
        {&random, false, 4u * 1024 * 1024},    // enciphering, in the middle
    };
    for (const auto& c : cases) {
        // A fresh run/ folder for each case, removed again at the end, so the listing below sees
        // only what this run left.
        mkdir((dir / "run").c_str(), 0700);
        WriteFile(dir / "run/in.dat", *c.plain);
        StopAfter(c.after);
        const EncryptStatus status = EncryptFile(context, {.inputPath = dir / "run/in.dat",
                                                           .binaryPath = dir / "run/in.CRY",
                                                           .textPath = dir / "run/in.TXT",
                                                           .toPublicPassword = pub,
                                                           .compress = c.compress});
        EXPECT_EQ(status, EncryptStatus::kCancelled) << c.compress << " " << c.after;
        EXPECT_TRUE(cancel);
        // Nothing more was reported once the flag was up: the stop took effect at once.
        EXPECT_LE(reportsAfterStop, 1) << c.after;
        // Only the input remains: neither container nor any staged file stays in run/.
        EXPECT_EQ(FolderNames(dir / "run"), std::vector<std::string>{"in.dat"}) << c.after;
        EXPECT_EQ(ReadFile(dir / "run/in.dat"), *c.plain);
        EXPECT_TRUE(ProgramDirFiles().empty());
        RemoveFile(dir / "run/in.dat");
        rmdir((dir / "run").c_str());
    }
}

TEST_F(CancelledRunTest, DecryptionStopsWhileDecipheringOrExtractingAndWritesNothing) {
    std::string text;
    while (text.size() < 5u * 1024 * 1024) text += "row " + std::to_string(text.size()) + ",value\n";
    WriteFile(dir / "big.csv", text);
    // No callback during the two setup encryptions; StopAfter installs one for each case.
    context.progress = nullptr;
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "big.csv", .binaryPath = dir / "packed.cry",
                                   .textPath = dir / "packed.txt", .toPublicPassword = pub, .compress = true}),
              EncryptStatus::kOk);
    // Random bytes make a 5 MiB unpacked container, so the stop falls while deciphering.
    WriteFile(dir / "raw.bin", testing::RandomBytes(5u * 1024 * 1024, 12));
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "raw.bin", .binaryPath = dir / "raw.cry",
                                   .textPath = dir / "raw.txt", .toPublicPassword = pub}),
              EncryptStatus::kOk);
    const struct {
        const char* container;
        uint64_t after;
    } cases[] = {
        {"raw.cry", 1},                // deciphering a binary container
        {"raw.txt", 2u * 1024 * 1024},  // decoding an armour
        {"packed.cry", 1},             // deciphering before the extraction
        {"packed.txt", 1},
        // A compressed container's bar is half deciphering, half extracting: past the half
        // the stop comes while the plain file is being extracted.
        {"packed.cry", static_cast<uint64_t>(FileSize(dir / "packed.cry")) + 1},
    };
    for (const auto& c : cases) {
        const std::string container = dir / c.container;
        // Kept to check afterwards that a stopped run leaves the container byte for byte as it
        // was.
        const std::string before = ReadFile(container);
        ContainerSummary summary;
        ASSERT_EQ(ProbeContainer(container, summary), ProbeStatus::kOk);
        StopAfter(c.after);
        int failures = 0;
        const DecryptionRun run = RunDecryption(context, summary, failures, container, dir / "out/plain", kPrivate);
        EXPECT_EQ(run.decryptStatus, DecryptStatus::kCancelled) << c.container << " " << c.after;
        EXPECT_FALSE(run.Decrypted());
        // Neither a plain file nor a partial one stays in out/.
        EXPECT_TRUE(FolderNames(dir / "out").empty()) << c.container << " " << c.after;
        EXPECT_TRUE(ProgramDirFiles().empty()) << c.container;
        EXPECT_EQ(ReadFile(container), before);
    }
}

}  // namespace
}  // namespace orvekan

namespace orvekan {
namespace {

// Whether a text file is an armour is decided from its first MiB: a frame that begins later
// is not looked for, so a large text file is never read to its end to find out.
TEST_F(PipelineTest, AnArmourIsFoundOnlyNearTheStartOfATextFile) {
    WriteFile(dir / "p.bin", "payload");
    ASSERT_EQ(EncryptFile(context, {.inputPath = dir / "p.bin", .textPath = dir / "p.txt", .title = "題",
                                   .toPublicPassword = pub}),
              EncryptStatus::kOk);
    const std::string armour = ReadFile(dir / "p.txt");
    std::string lines;
    while (lines.size() < 100u * 1024) lines += "date,amount,note\r\n";
    std::string many = lines;
    while (many.size() < 2u * 1024 * 1024) many += lines;
    const struct {
        const char* name;
        std::string text;
        ProbeStatus expected;
    } cases[] = {
        {"near.txt", lines + armour, ProbeStatus::kOk},
        {"far.txt", many + armour, ProbeStatus::kNotContainer},
        {"plain.csv", many, ProbeStatus::kNotContainer},
    };
    for (const auto& c : cases) {
        WriteFile(dir / c.name, c.text);
        ContainerSummary summary;
        EXPECT_EQ(ProbeContainer(dir / c.name, summary), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace orvekan
