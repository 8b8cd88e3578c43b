// The age file pipelines: staged outputs, progress, recognition and the header probe.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "engine/age_pipelines.h"
#include "common/file_system_calls.h"
#include "support/recording_calls.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::FolderNames;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Shared setup: one identity per test, a temporary folder and one context. Encrypt and Decrypt
// wrap the request structs, so tests vary only paths, form and identity. Because the context is
// shared, a progress callback or cancel flag that a test sets applies to every later call through
// these helpers until it is reset.
class AgePipelines : public ::testing::Test {
protected:
    AgeIdentity identity = AgeIdentity::Generate();
    TempDir dir;
    PipelineContext context{};

    // Encrypts to the fixture's identity as the only recipient.
    AgeStatus Encrypt(const std::string& input, const std::string& output, bool armour) {
        AgeEncryptFileRequest request;
        request.inputPath = input;
        request.outputPath = output;
        request.encryption.recipients = {identity.recipient()};
        request.encryption.armour = armour;
        return EncryptAgeFile(context, request);
    }
    // Decrypts with exactly one key, so a test can pass a foreign identity to force a mismatch.
    AgeStatus Decrypt(const std::string& input, const std::string& output,
                      const AgeIdentity& who) {
        AgeDecryptFileRequest request;
        request.inputPath = input;
        request.outputPath = output;
        request.identities.keys = {who};
        return DecryptAgeFile(context, request);
    }
};

// The last progress report equals the whole input. For encryption that is the plaintext size; for
// decryption it is the sealed file's size, so the totals count input bytes read, not bytes
// written. 5 MiB + 3 spans more than one 4 MiB batch.
TEST_F(AgePipelines, RoundTripReportsProgressToTheWholeSize) {
    const std::string plain = testing::RandomBytes(5 * 1024 * 1024 + 3, 7);
    WriteFile(dir / "in.bin", plain);
    for (bool armour : {false, true}) {
        // Records every (done, total) pair in order. The callback is replaced on each pass, so it
        // always refers to the current pass's vector.
        std::vector<std::pair<uint64_t, uint64_t>> calls;
        context.progress = [&calls](uint64_t done, uint64_t total) {
            calls.emplace_back(done, total);
        };
        ASSERT_EQ(Encrypt(dir / "in.bin", dir / "in.bin.age", armour), AgeStatus::kOk);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), std::make_pair(uint64_t{plain.size()}, uint64_t{plain.size()}));
        calls.clear();
        ASSERT_EQ(Decrypt(dir / "in.bin.age", dir / "out.bin", identity), AgeStatus::kOk);
        // The armoured file is text and larger than the binary one; taking its own size checks
        // that decryption counts input-file bytes.
        const uint64_t sealedSize = ReadFile(dir / "in.bin.age").size();
        EXPECT_EQ(calls.back(), std::make_pair(sealedSize, sealedSize));
        EXPECT_TRUE(ReadFile(dir / "out.bin") == plain) << armour;
        // Exactly these three names means no staged file stayed after success. out.bin is removed
        // next, so the second form starts without one.
        EXPECT_EQ(FolderNames(dir.path()),
                  (std::vector<std::string>{"in.bin", "in.bin.age", "out.bin"}));
        std::filesystem::remove(dir / "out.bin");
    }
}

TEST_F(AgePipelines, FailedAuthenticationLeavesTheFinalNameAsItWas) {
    WriteFile(dir / "in.bin", testing::RandomBytes(200000, 3));
    ASSERT_EQ(Encrypt(dir / "in.bin", dir / "in.bin.age", false), AgeStatus::kOk);
    std::string damaged = ReadFile(dir / "in.bin.age");
    // XOR with 0x40 flips a single bit of the sealed bytes, so that chunk's authentication fails.
    damaged[damaged.size() - 100] ^= 0x40;  // inside the last chunk
    WriteFile(dir / "damaged.age", damaged);
    // An earlier file at the output name, with known contents, lets each case show that a failed
    // run leaves it untouched.
    WriteFile(dir / "out.bin", "older file");
    struct Case {
        const char* what;
        std::string input;
        AgeIdentity who;
        AgeStatus status;
    };
    // Each case fails at a different stage: authenticating the payload, matching a header stanza,
    // and opening the input.
    const Case cases[] = {
        {"damaged payload", dir / "damaged.age", identity, AgeStatus::kPayloadFailure},
        {"another identity", dir / "in.bin.age", AgeIdentity::Generate(), AgeStatus::kNoMatch},
        {"not there", dir / "missing.age", identity, AgeStatus::kCannotOpen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decrypt(c.input, dir / "out.bin", c.who), c.status) << c.what;
        EXPECT_EQ(ReadFile(dir / "out.bin"), "older file") << c.what;
        EXPECT_EQ(FolderNames(dir.path()),
                  (std::vector<std::string>{"damaged.age", "in.bin", "in.bin.age", "out.bin"}))
            << c.what << ": a staged file stayed behind";
    }
}

// Budgets of 0, 20000 and 200000 bytes make the write failure strike at the first write, early in
// the output and deep into it, in both directions; the encrypt side writes the armoured form. The
// listing afterwards shows that neither "out" nor a staged file exists.
TEST_F(AgePipelines, AFullDiskIsToldAsSuchAndLeavesNothing) {
    WriteFile(dir / "in.bin", testing::RandomBytes(300000, 9));
    ASSERT_EQ(Encrypt(dir / "in.bin", dir / "sealed.age", false), AgeStatus::kOk);
    for (int64_t budget : {0, 20000, 200000}) {
        for (bool decrypt : {false, true}) {
            SCOPED_TRACE((decrypt ? "decrypt after " : "encrypt after ") + std::to_string(budget));
            testing::RecordingCalls calls;
            // Writes fail with ENOSPC once the budget is spent. The calls are installed only
            // inside the block below, so the listing afterwards uses ordinary calls.
            calls.FailWritesAfter(budget, ENOSPC);
            {
                ScopedFileSystemCalls use(calls);
                EXPECT_EQ(decrypt ? Decrypt(dir / "sealed.age", dir / "out", identity)
                                  : Encrypt(dir / "in.bin", dir / "out", true),
                          AgeStatus::kDiskFull);
            }
            EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"in.bin", "sealed.age"}));
        }
    }
}

// A stop raised from the run's own progress report (so the moment is the same every time):
// the run says it was stopped, reports nothing more, leaves no output or staged file, and keeps
// its input whole. Batches are 4 MiB of plain text.
TEST_F(AgePipelines, AStopEndsTheRunWithinABatchAndLeavesOnlyItsInput) {
    // 13 MiB + 5 bytes gives four 4 MiB batches, the last being 1 MiB + 5. Stops are raised before
    // the run, at the first report, and in mid-run at 6 or 9 MiB.
    const std::string plain = testing::RandomBytes(13 * 1024 * 1024 + 5, 21);
    WriteFile(dir / "in.bin", plain);
    ASSERT_EQ(Encrypt(dir / "in.bin", dir / "sealed.age", false), AgeStatus::kOk);
    ASSERT_EQ(Encrypt(dir / "in.bin", dir / "sealed.txt.age", true), AgeStatus::kOk);
    const std::string sealed = ReadFile(dir / "sealed.age");
    const std::string armoured = ReadFile(dir / "sealed.txt.age");
    // The context holds a pointer to this flag, so setting it here or from the callback reaches
    // the running pipeline.
    std::atomic<bool> cancel{false};
    int reportsAfterStop = 0;
    context.cancel = &cancel;
    const struct {
        bool decrypt;
        bool armour;
        uint64_t after;  // bytes of the input reported done; 0: raised before the run
    } cases[] = {
        {false, false, 0},  {false, false, 1},  {false, true, 6u * 1024 * 1024},
        {true, false, 0},   {true, false, 1},   {true, false, 6u * 1024 * 1024},
        {true, true, 1},    {true, true, 9u * 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.decrypt ? "decrypt" : "encrypt") + (c.armour ? " armour" : "") +
                     " after " + std::to_string(c.after));
        // The flag starts raised only for the cases whose threshold is 0.
        cancel = c.after == 0;
        reportsAfterStop = 0;
        uint64_t lastDone = 0;
        // Counts reports that arrive while the flag is already up, raises it once done reaches the
        // threshold, and remembers the last done value. For after = 1, the first report raises the
        // flag; one more report brings the count to 1, which passes, and a second brings it to 2,
        // which fails.
        context.progress = [&](uint64_t done, uint64_t) {
            if (cancel) ++reportsAfterStop;
            if (done >= c.after) cancel = true;
            lastDone = done;
        };
        // Decryption reads the binary or armoured sealed file to match the case. Encryption writes
        // out.age, which must not appear in the listing.
        const std::string input = dir / (c.armour ? "sealed.txt.age" : "sealed.age");
        const AgeStatus status = c.decrypt ? Decrypt(input, dir / "out.bin", identity)
                                           : Encrypt(dir / "in.bin", dir / "out.age", c.armour);
        EXPECT_EQ(status, AgeStatus::kCancelled);
        EXPECT_LE(reportsAfterStop, 1);
        // The bound matches what progress counts: the sealed file's size when decrypting, the
        // plaintext size when encrypting.
        EXPECT_LT(lastDone, c.decrypt ? ReadFile(input).size() : plain.size())
            << "the run went on to its end";
        EXPECT_EQ(FolderNames(dir.path()),
                  (std::vector<std::string>{"in.bin", "sealed.age", "sealed.txt.age"}));
        EXPECT_TRUE(ReadFile(dir / "in.bin") == plain);
        EXPECT_TRUE(ReadFile(dir / "sealed.age") == sealed);
        EXPECT_TRUE(ReadFile(dir / "sealed.txt.age") == armoured);
    }
    // The flag lowered again, the same context runs to the end.
    cancel = false;
    // The old callback refers to the loop's `c` and `lastDone` by reference, and these no longer
    // exist, so it must not be called again.
    context.progress = nullptr;
    EXPECT_EQ(Decrypt(dir / "sealed.age", dir / "out.bin", identity), AgeStatus::kOk);
    EXPECT_TRUE(ReadFile(dir / "out.bin") == plain);
}

// Binary and armoured age files are told apart by their first line, and leading blank lines made
// of CR LF, spaces and LF still leave an armoured file recognised. A foreign armour's BEGIN line,
// plain text and an empty file all come out as kNotAge.
TEST_F(AgePipelines, RecognisesAgeFilesByTheirFirstLine) {
    WriteFile(dir / "plain.txt", "hello");
    ASSERT_EQ(Encrypt(dir / "plain.txt", dir / "binary.age", false), AgeStatus::kOk);
    ASSERT_EQ(Encrypt(dir / "plain.txt", dir / "text.age", true), AgeStatus::kOk);
    WriteFile(dir / "padded.age", "\r\n  \n" + ReadFile(dir / "text.age"));
    WriteFile(dir / "legacy.txt", "-----BEGIN PRIVACY MESSAGE-----\r\n");
    WriteFile(dir / "empty", "");
    const std::pair<const char*, AgeFileKind> cases[] = {
        {"binary.age", AgeFileKind::kBinary},   {"text.age", AgeFileKind::kArmoured},
        {"padded.age", AgeFileKind::kArmoured}, {"legacy.txt", AgeFileKind::kNotAge},
        {"plain.txt", AgeFileKind::kNotAge},    {"empty", AgeFileKind::kNotAge},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(RecogniseAgeFile(dir / name), kind) << name;
    }
}

TEST_F(AgePipelines, ProbeCountsRecipientsAndFindsTheOwnOne) {
    WriteFile(dir / "plain.txt", "hello");
    AgeEncryptFileRequest request;
    request.inputPath = dir / "plain.txt";
    request.outputPath = dir / "three.age";
    request.encryption.recipients = {AgeIdentity::Generate().recipient(), identity.recipient(),
                                     AgeIdentity::Generate().recipient()};
    request.encryption.armour = true;
    ASSERT_EQ(EncryptAgeFile(context, request), AgeStatus::kOk);
    request.outputPath = dir / "pass.age";
    // A fresh AgeEncryption drops the three recipients and the armour flag, so pass.age is binary
    // and sealed by the passphrase alone.
    request.encryption = AgeEncryption{};
    request.encryption.passphrase = "pw";
    request.encryption.workFactor = 10;
    ASSERT_EQ(EncryptAgeFile(context, request), AgeStatus::kOk);

    AgeIdentities mine;
    mine.keys = {identity};
    AgeIdentities stranger;
    stranger.keys = {AgeIdentity::Generate()};
    // The summary is reused across probes. Fields that change between the calls (forIdentity,
    // armoured) show that each probe overwrites them.
    AgeFileSummary summary;
    ASSERT_EQ(ProbeAgeFile(dir / "three.age", &mine, summary), AgeStatus::kOk);
    EXPECT_TRUE(summary.armoured);
    EXPECT_EQ(summary.recipients, 3u);
    EXPECT_FALSE(summary.passphrase);
    EXPECT_TRUE(summary.forIdentity);
    ASSERT_EQ(ProbeAgeFile(dir / "three.age", &stranger, summary), AgeStatus::kOk);
    EXPECT_FALSE(summary.forIdentity);
    ASSERT_EQ(ProbeAgeFile(dir / "pass.age", &mine, summary), AgeStatus::kOk);
    EXPECT_FALSE(summary.armoured);
    // The passphrase stanza counts as the single recipient.
    EXPECT_EQ(summary.recipients, 1u);
    EXPECT_TRUE(summary.passphrase);
    EXPECT_FALSE(summary.forIdentity);
    // A file that is not age at all is reported by the probe as an armour failure.
    EXPECT_EQ(ProbeAgeFile(dir / "plain.txt", &mine, summary), AgeStatus::kArmourFailure);
}

}  // namespace
}  // namespace orvekan
