// Interoperability with the age command: our files open with `age -d`, its files with ours, in
// both forms, for one and several recipients and for a passphrase.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/age_pipelines.h"
#include "support/age_command.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::FindAge;
using testing::RunAge;

// Fixture for every interop test: a temporary folder, two fresh identities with their identity
// files written for the command's -i option, and one context that every pipeline call here shares.
// A test whose SetUp skips never runs its body, so a machine without the command reports a skip,
// not a failure.
class AgeInterop : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindAge().empty()) GTEST_SKIP() << "the age command is not installed (Debian package 'age')";
        // Two identities are enough for the helpers, which use at most two recipients.
        // identities[i] and identityFiles[i] share the index i, so the command decrypting with
        // file i uses the same key as identity i.
        for (int i = 0; i < 2; ++i) {
            identities.push_back(AgeIdentity::Generate());
            const std::string path = dir / ("id" + std::to_string(i) + ".txt");
            WriteFile(path, FormatIdentityFile(identities.back(), "2026-01-01T00:00:00Z"));
            identityFiles.push_back(path);
        }
        // Every pipeline call in these tests runs with three threads.
        context.threads = 3;
    }

    // Encrypts `plain` with us and decrypts it with age, using the first `recipients` keys.
    void OursToAge(const std::string& plain, size_t recipients, bool armour) {
        // The same helper runs many times in one test, so each failure is labelled, for example
        // "65536 bytes, 2 recipients, armoured".
        SCOPED_TRACE(std::to_string(plain.size()) + " bytes, " + std::to_string(recipients) +
                     (armour ? " recipients, armoured" : " recipients, binary"));
        WriteFile(dir / "plain", plain);
        AgeEncryptFileRequest request{dir / "plain", dir / "ours.age", {}};
        for (size_t i = 0; i < recipients; ++i) {
            request.encryption.recipients.push_back(identities[i].recipient());
        }
        request.encryption.armour = armour;
        // A failed ASSERT in a void helper leaves only the helper; the calling test goes on to its
        // next step.
        ASSERT_EQ(EncryptAgeFile(context, request), AgeStatus::kOk);
        // Each recipient decrypts with its own identity file alone, which shows that every
        // recipient's stanza opens the file, not just the first.
        for (size_t i = 0; i < recipients; ++i) {
            // Clearing the old output first means the comparison below reads only what this run
            // wrote.
            std::filesystem::remove(dir / "back");
            ASSERT_EQ(RunAge({"-d", "-i", identityFiles[i], "-o", dir / "back", dir / "ours.age"}), 0);
            // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of
            // random bytes, as EXPECT_EQ would.
            EXPECT_TRUE(ReadFile(dir / "back") == plain) << "identity " << i;
        }
    }

    // Encrypts `plain` with age and decrypts it with us.
    void AgeToOurs(const std::string& plain, size_t recipients, bool armour) {
        SCOPED_TRACE(std::to_string(plain.size()) + " bytes, " + std::to_string(recipients) +
                     (armour ? " recipients, armoured" : " recipients, binary"));
        WriteFile(dir / "plain", plain);
        std::vector<std::string> args;
        // The decrypt request below names no form, so binary and armoured files both reach
        // DecryptAgeFile the same way.
        if (armour) args.push_back("-a");
        for (size_t i = 0; i < recipients; ++i) {
            args.push_back("-r");
            args.push_back(EncodeAgeRecipient(identities[i].recipient()));
        }
        // The output option comes first and the plaintext path last.
        args.insert(args.end(), {"-o", dir / "theirs.age", dir / "plain"});
        ASSERT_EQ(RunAge(args), 0);
        for (size_t i = 0; i < recipients; ++i) {
            std::filesystem::remove(dir / "back");
            AgeDecryptFileRequest request{dir / "theirs.age", dir / "back", {}};
            request.identities.keys = {identities[i]};
            ASSERT_EQ(DecryptAgeFile(context, request), AgeStatus::kOk) << "identity " << i;
            EXPECT_TRUE(ReadFile(dir / "back") == plain) << "identity " << i;
        }
    }

    TempDir dir;
    PipelineContext context{};
    // Parallel to identityFiles: entry i of each belongs to the same key.
    std::vector<AgeIdentity> identities;
    std::vector<std::string> identityFiles;
};

// Sizes straddle one 64 KiB chunk: empty, one byte, one short, exactly one chunk and one over. The
// four calls per size cover both directions, both forms and both recipient counts, and the seed
// changes with the size so each size gets different bytes.
TEST_F(AgeInterop, BothWaysAtChunkBoundaries) {
    constexpr size_t kChunk = 64 * 1024;
    for (size_t size : {size_t{0}, size_t{1}, kChunk - 1, kChunk, kChunk + 1}) {
        const std::string plain = testing::RandomBytes(size, static_cast<uint32_t>(size + 1));
        OursToAge(plain, 1, false);
        OursToAge(plain, 2, true);
        AgeToOurs(plain, 2, false);
        AgeToOurs(plain, 1, true);
    }
}

// 24 MiB + 5 bytes is 384 full 64 KiB chunks plus a 5-byte last chunk.
TEST_F(AgeInterop, BothWaysOnTensOfMebibytes) {
    const std::string plain = testing::RandomBytes(24 * 1024 * 1024 + 5, 11);
    OursToAge(plain, 2, false);
    AgeToOurs(plain, 1, false);
}

TEST_F(AgeInterop, PassphraseBothWays) {
    const std::string plain = testing::RandomBytes(70000, 3);
    WriteFile(dir / "plain", plain);
    AgeEncryptFileRequest request{dir / "plain", dir / "ours.age", {}};
    request.encryption.passphrase = "a passphrase for age";
    request.encryption.workFactor = 12;  // age accepts any factor it can afford
    request.encryption.armour = true;
    ASSERT_EQ(EncryptAgeFile(context, request), AgeStatus::kOk);
    // Without -i the command asks for a passphrase, and RunAge's second argument supplies it.
    ASSERT_EQ(RunAge({"-d", "-o", dir / "back", dir / "ours.age"}, "a passphrase for age"), 0);
    EXPECT_TRUE(ReadFile(dir / "back") == plain);

    // With -p the command encrypts to the passphrase given as the second argument.
    ASSERT_EQ(RunAge({"-p", "-o", dir / "theirs.age", dir / "plain"}, "another one"), 0);
    AgeDecryptFileRequest decrypt{dir / "theirs.age", dir / "mine", {}};
    // A wrong passphrase reports kNoMatch, the same status as a key that matches no stanza.
    decrypt.identities.passphrases = {"wrong"};
    EXPECT_EQ(DecryptAgeFile(context, decrypt), AgeStatus::kNoMatch);
    decrypt.identities.passphrases = {"another one"};
    // The same request, now with the right passphrase, succeeds at the same output path after the
    // failed try.
    ASSERT_EQ(DecryptAgeFile(context, decrypt), AgeStatus::kOk);
    EXPECT_TRUE(ReadFile(dir / "mine") == plain);
}

}  // namespace
}  // namespace orvekan
