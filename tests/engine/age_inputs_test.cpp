// The age pipelines take the program's commit path: a full disk is told as such, and an input
// that changes while it is read leaves the output in place and says so.
#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/file_system_calls.h"
#include "engine/age_pipelines.h"
#include "support/recording_calls.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::WriteFile;

TEST(AgeInputs, AGrowingInputIsKeptAndAFullDiskIsToldAsSuch) {
    testing::TempDir dir;
    const AgeIdentity identity = AgeIdentity::Generate();
    AgeEncryptFileRequest request;
    request.inputPath = dir / "plain";
    request.outputPath = dir / "plain.age";
    request.encryption.recipients = {identity.recipient()};
    WriteFile(request.inputPath, testing::RandomBytes(300000, 5));

    PipelineContext context{};
    bool grown = false;
    context.progress = [&](uint64_t, uint64_t) {
        if (grown) return;
        grown = true;
        WriteFile(request.inputPath, ReadFile(request.inputPath) + "more");
    };
    EXPECT_EQ(EncryptAgeFile(context, request), AgeStatus::kInputChanged);
    EXPECT_TRUE(FileExists(request.outputPath));
    EXPECT_TRUE(FileExists(request.inputPath));

    RemoveFile(request.outputPath);
    context.progress = nullptr;
    testing::RecordingCalls calls;
    calls.FailWritesAfter(1000, ENOSPC);
    {
        ScopedFileSystemCalls use(calls);
        EXPECT_EQ(EncryptAgeFile(context, request), AgeStatus::kDiskFull);
    }
    EXPECT_FALSE(FileExists(request.outputPath));
    EXPECT_TRUE(testing::StagedFilesIn(dir.path()).empty());
}

}  // namespace
}  // namespace orvekan
