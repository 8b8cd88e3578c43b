// The order in which the pipelines put their outputs on the disk and remove their inputs, seen
// through a recording of the file system calls, and what they do when the disk is full or an
// input changes while it is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/file_io.h"
#include "common/file_name.h"
#include "common/file_system_calls.h"
#include "engine/output_names.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "engine/shredding.h"
#include "support/recording_calls.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::ReadFile;
using testing::RecordingCalls;
using testing::StagedFilesIn;
using testing::WriteFile;

const std::string kPrivate = "secret12";

struct PipelineCase {
    const char* what;
    bool decrypt;
    bool armour;
    bool compress;
};

const PipelineCase kPipelines[] = {
    {"encrypt binary", false, false, false},   {"encrypt armour", false, true, false},
    {"encrypt compressed", false, false, true}, {"decrypt", true, false, false},
    {"decrypt armour", true, true, false},     {"decrypt compressed", true, false, true},
};

class CommitOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.programDir = dir / "program/";
        mkdir(context.programDir.c_str(), 0700);
        mkdir((dir / "out").c_str(), 0700);
        pub = DerivePassword(0, kPrivate);
    }

    // Encrypts in.txt to c.CRY or c.TXT; the container's path.
    std::string Container(const PipelineCase& c) {
        const std::string container = dir / (c.armour ? "c.TXT" : "c.CRY");
        EXPECT_EQ(EncryptFile(context, {.inputPath = dir / "in.txt",
                                        .binaryPath = c.armour ? "" : container,
                                        .textPath = c.armour ? container : "",
                                        .toPublicPassword = pub,
                                        .compress = c.compress}),
                  EncryptStatus::kOk);
        return container;
    }

    // Decrypts `container` to out/in.txt, with the password check and the messages of a run.
    DecryptionRun Decrypt(const std::string& container, testing::ScriptedPrompt& prompt) {
        ContainerSummary summary;
        EXPECT_EQ(ProbeContainer(container, summary), ProbeStatus::kOk);
        int failures = 0;
        return RunDecryption(context, summary, failures, container, dir / "out/in.txt", kPrivate, prompt);
    }

    testing::TempDir dir;
    PipelineContext context;
    std::string pub;
};

size_t IndexOf(const std::vector<std::string>& events, const std::string& event, size_t from = 0) {
    const auto found = std::find(events.begin() + static_cast<std::ptrdiff_t>(std::min(from, events.size())),
                                 events.end(), event);
    return static_cast<size_t>(found - events.begin());
}

// Each output is written, synced, renamed into place and its folder synced before the input is
// shredded; and the staged file is opened once, when it is created, never again by its name.
TEST_F(CommitOrderTest, EveryPipelineCommitsItsOutputBeforeTheInputGoes) {
    for (const PipelineCase& c : kPipelines) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "in.txt", testing::RandomBytes(150000, 2) + std::string(150000, 'z'));
        const std::string input = c.decrypt ? Container(c) : dir / "in.txt";
        const std::string outName = c.decrypt ? "in.txt" : c.armour ? "o.TXT" : "o.CRY";
        RecordingCalls calls;
        {
            ScopedFileSystemCalls use(calls);
            if (c.decrypt) {
                testing::ScriptedPrompt prompt;
                ASSERT_EQ(Decrypt(input, prompt).decryptStatus, DecryptStatus::kOk);
                ASSERT_EQ(ShredFile(0, input), ShredResult::kShredded);  // as --delete-input does
            } else {
                const std::string out = dir / "out/" + outName;
                ASSERT_EQ(EncryptFile(context, {.inputPath = input,
                                                .binaryPath = c.armour ? "" : out,
                                                .textPath = c.armour ? out : "",
                                                .toPublicPassword = pub,
                                                .compress = c.compress}),
                          EncryptStatus::kOk);
                ASSERT_EQ(ShredFile(0, input), ShredResult::kShredded);
            }
        }
        const std::vector<std::string> events = calls.Events();
        const size_t write = IndexOf(events, "write <staged>");
        const size_t sync = IndexOf(events, "fsync <staged>", write);
        const size_t rename = IndexOf(events, "rename <staged> " + outName, sync);
        const size_t folder = IndexOf(events, "fsync-folder", rename);
        const size_t shred = IndexOf(events, "unlink " + std::string(PathName(input)), folder);
        EXPECT_LT(shred, events.size()) << ::testing::PrintToString(events);
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const std::string& e) { return e.rfind("open <staged>", 0) == 0; }),
                  1);
        EXPECT_LT(IndexOf(events, "open <staged> create"), events.size());
        EXPECT_EQ(IndexOf(events, "open " + outName), events.size()) << "the final name is never opened";
        EXPECT_FALSE(FileExists(input));
        EXPECT_TRUE(StagedFilesIn(dir / "out/").empty());
        if (c.decrypt) {
            EXPECT_EQ(ReadFile(dir / "out/in.txt").size(), 300000u);
        }
        RemoveFile(dir / "out/" + outName);
        RemoveFile(dir / "in.txt");
    }
}

// A full disk anywhere is told as a full disk; nothing is left under the output's name or
// staged, and the input stays.
TEST_F(CommitOrderTest, AFullDiskIsToldAsSuchAndKeepsTheInput) {
    for (const PipelineCase& c : kPipelines) {
        for (int64_t budget : {0, 20000, 200000}) {
            SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(budget));
            WriteFile(dir / "in.txt", testing::RandomBytes(300000, 3));
            const std::string input = c.decrypt ? Container(c) : dir / "in.txt";
            RecordingCalls calls;
            calls.FailWritesAfter(budget, ENOSPC);
            testing::ScriptedPrompt prompt;
            {
                ScopedFileSystemCalls use(calls);
                if (c.decrypt) {
                    EXPECT_EQ(Decrypt(input, prompt).decryptStatus, DecryptStatus::kDiskFull);
                } else {
                    const std::string out = dir / "out/o";
                    EXPECT_EQ(EncryptFile(context, {.inputPath = input,
                                                    .binaryPath = c.armour ? "" : out,
                                                    .textPath = c.armour ? out : "",
                                                    .toPublicPassword = pub,
                                                    .compress = c.compress}),
                              EncryptStatus::kDiskFull);
                }
            }
            if (c.decrypt) {
                ASSERT_EQ(prompt.shown().size(), 1u);
                EXPECT_EQ(prompt.shown()[0].text, "ディスクの空き容量が足りません。\r\n'" + dir / "out/in.txt" + "'");
            }
            EXPECT_TRUE(FileExists(input));
            EXPECT_FALSE(FileExists(dir / "out/in.txt"));
            EXPECT_FALSE(FileExists(dir / "out/o"));
            EXPECT_TRUE(StagedFilesIn(dir / "out/").empty());
        }
    }
}

// A compressed container whose file the output folder cannot hold is refused before the file is
// written.
TEST_F(CommitOrderTest, DecompressionNeedsRoomForTheDeclaredSize) {
    WriteFile(dir / "in.txt", std::string(400000, 'q'));
    const std::string container = Container({"", true, false, true});
    ASSERT_LT(FileSize(container), 100000);  // the container is small, the file it holds is not
    RecordingCalls calls;
    calls.freeBytes = 399999;
    testing::ScriptedPrompt prompt;
    {
        ScopedFileSystemCalls use(calls);
        EXPECT_EQ(Decrypt(container, prompt).decryptStatus, DecryptStatus::kDiskFull);
    }
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].text, "ディスクの空き容量が足りません。\r\n'" + dir / "out/in.txt" + "'");
    EXPECT_FALSE(FileExists(dir / "out/in.txt"));
    EXPECT_TRUE(StagedFilesIn(dir / "out/").empty());
    calls.freeBytes = 400000;
    ScopedFileSystemCalls use(calls);
    EXPECT_EQ(Decrypt(container, prompt).decryptStatus, DecryptStatus::kOk);
    EXPECT_EQ(ReadFile(dir / "out/in.txt"), std::string(400000, 'q'));
}

// An input that grows or is touched while it is read: the output stays, the input is not
// removed (though asked), and the run says so.
TEST_F(CommitOrderTest, AnInputThatChangesWhileReadIsKept) {
    for (const PipelineCase& c : kPipelines) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "in.txt", testing::RandomBytes(300000, 4));
        const std::string input = c.decrypt ? Container(c) : dir / "in.txt";
        bool changed = false;
        context.progress = [&](uint64_t, uint64_t) {
            if (changed) return;
            changed = true;
            if (c.decrypt) {
                // Touched: the same bytes, a new time.
                const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
            } else {
                // Growing, as a file still being written.
                WriteFile(input, ReadFile(input) + "more");
            }
        };
        testing::ScriptedPrompt prompt;
        if (c.decrypt) {
            EXPECT_EQ(Decrypt(input, prompt).decryptStatus, DecryptStatus::kInputChanged);
            ASSERT_EQ(prompt.shown().size(), 1u);
            EXPECT_EQ(prompt.shown()[0].text,
                      "読み込み中にファイルが変更されたため、元のファイルは削除しませんでした。\r\n'" + input +
                          "'\r\n復号化したファイルは作成済みです。");
            EXPECT_EQ(ReadFile(dir / "out/in.txt").size(), 300000u);
        } else {
            const std::string out = dir / "out/o";
            EXPECT_EQ(EncryptFile(context, {.inputPath = input,
                                            .binaryPath = c.armour ? "" : out,
                                            .textPath = c.armour ? out : "",
                                            .toPublicPassword = pub,
                                            .compress = c.compress}),
                      EncryptStatus::kInputChanged);
            EXPECT_TRUE(OutputsWritten(EncryptStatus::kInputChanged));
            EXPECT_TRUE(FileExists(out));
        }
        EXPECT_TRUE(changed);
        EXPECT_TRUE(FileExists(input));
        context.progress = nullptr;
        RemoveFile(dir / "out/o");
        RemoveFile(dir / "out/in.txt");
    }
}

}  // namespace
}  // namespace orvekan
