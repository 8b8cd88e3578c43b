// A run over several inputs never destroys what it made itself: outputs that come to the same
// name are kept apart, and a name from a received header is never trusted blindly.
#include "engine/run_outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/output_settling.h"
#include "engine/password.h"
#include "engine/pipelines.h"
#include "messages/prompted_settling.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::FolderNames;
using testing::ReadFile;
using testing::WriteFile;

const std::string kPrivate = "secret12";
// 70 CP932 bytes (105 in UTF-8): a longer name is cut here.
std::string Kana35() {
    std::string s;
    for (int i = 0; i < 35; ++i) s += "あ";
    return s;
}

// Answers as a run does: every question with `answer` (Ok for -y, Cancel for "no terminal"),
// except those only the person may answer, which are declined. Records what was shown.
class RunPrompt : public UserPrompt {
public:
    explicit RunPrompt(PromptAnswer answer) : answer_(answer) {}
    PromptAnswer Show(const PromptMessage& message) override {
        shown.push_back(message);
        if (message.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
        return message.personOnly ? DeclineAnswer(message.buttons) : answer_;
    }
    size_t Questions() const {
        return static_cast<size_t>(std::count_if(shown.begin(), shown.end(), [](const PromptMessage& m) {
            return m.buttons != PromptButtons::Ok;
        }));
    }
    std::vector<PromptMessage> shown;

private:
    PromptAnswer answer_;
};

class RunOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.programDir = dir / "program/";
        mkdir(context.programDir.c_str(), 0700);
        pub = DerivePassword(0, kPrivate);
    }

    // Decrypts `container` to `output` as it stands.
    DecryptionRun DecryptTo(const std::string& container, const std::string& output) {
        ContainerSummary summary;
        EXPECT_EQ(ProbeContainer(container, summary), ProbeStatus::kOk) << container;
        int failures = 0;
        return RunDecryption(context, summary, failures, container, output, kPrivate);
    }

    testing::TempDir dir;
    PipelineContext context;
    std::string pub;
};

TEST_F(RunOutputsTest, KnowsAnOutputByItsIdentityAndItsPlace) {
    mkdir((dir / "out").c_str(), 0700);
    ASSERT_EQ(symlink((dir / "out").c_str(), (dir / "alias").c_str()), 0);
    WriteFile(dir / "out/made.CRY", "made");
    WriteFile(dir / "out/theirs.CRY", "theirs");
    RunOutputs made;
    EXPECT_FALSE(made.Holds(dir / "out/made.CRY"));
    made.Record(dir / "out/made.CRY");
    ASSERT_EQ(link((dir / "out/made.CRY").c_str(), (dir / "hard.CRY").c_str()), 0);
    struct Case {
        std::string path;
        bool held;
    } cases[] = {
        {dir / "out/made.CRY", true},
        {dir / "alias/made.CRY", true},       // the folder named another way
        {dir / "out/../out/made.CRY", true},
        {dir / "hard.CRY", true},             // another name of the same file
        {dir / "out/theirs.CRY", false},
        {dir / "out/new.CRY", false},
    };
    for (const auto& c : cases) EXPECT_EQ(made.Holds(c.path), c.held) << c.path;

    // A path the pipeline left as it was (a failed run, an existing file kept) is not the run's;
    // a file replaced or newly made is.
    const RunOutputs::Before kept = RunOutputs::Look(dir / "out/theirs.CRY");
    const RunOutputs::Before none = RunOutputs::Look(dir / "out/none.CRY");
    const RunOutputs::Before fresh = RunOutputs::Look(dir / "out/fresh.CRY");
    WriteFile(dir / "out/replaced.CRY", "old");
    const RunOutputs::Before replacedOld = RunOutputs::Look(dir / "out/replaced.CRY");
    WriteFile(dir / "out/replaced.tmp", "new");
    ASSERT_EQ(rename((dir / "out/replaced.tmp").c_str(), (dir / "out/replaced.CRY").c_str()), 0);
    WriteFile(dir / "out/fresh.CRY", "fresh");
    RunOutputs later;
    for (const auto* before : {&kept, &none, &replacedOld, &fresh}) later.RecordIfMade(*before);
    EXPECT_FALSE(later.Holds(dir / "out/theirs.CRY"));
    EXPECT_FALSE(later.Holds(dir / "out/none.CRY"));
    EXPECT_TRUE(later.Holds(dir / "out/replaced.CRY"));
    EXPECT_TRUE(later.Holds(dir / "out/fresh.CRY"));
}

// The ways two inputs of one run come to the same output name, each run on both sides and with
// both kinds of answer: every input's content must come back from what the run left.
TEST_F(RunOutputsTest, NothingARunMadeIsLostWhenTwoOutputsComeToOneName) {
    const std::string kana = Kana35();
    struct Case {
        const char* what;
        std::vector<std::string> inputs;         // under in/
        std::vector<std::string> encryptedNames;  // what an encryption run leaves in out/
        std::vector<std::string> decryptedNames;  // what decrypting their containers leaves
        size_t decryptRenamings;                  // of those, given a numbered name
    } cases[] = {
        {"same base name, two extensions", {"memo.txt", "memo.doc"}, {"memo.CRY", "memo0.CRY"},
         {"memo.doc", "memo.txt"}, 0},
        {"one name in three folders", {"a/memo.txt", "b/memo.txt", "c/memo.txt"},
         {"memo.CRY", "memo0.CRY", "memo1.CRY"}, {"memo.txt", "memo0.txt", "memo1.txt"}, 2},
        // The stored name keeps its "~".
        {"the first tilde dropped", {"re~port.txt", "report.txt"}, {"report.CRY", "report0.CRY"},
         {"re~port.txt", "report.txt"}, 0},
        // The stored name is cut as well.
        {"cut to 70 CP932 bytes", {kana + "甲.txt", kana + "乙.txt"}, {kana + ".CRY", kana + "0.CRY"},
         {kana + "0.txt", kana + ".txt"}, 1},
    };
    for (const Case& c : cases) {
        for (const bool decrypt : {false, true}) {
            for (const PromptAnswer answer : {PromptAnswer::Ok, PromptAnswer::Cancel}) {
                SCOPED_TRACE(std::string(c.what) + (decrypt ? ", decryption" : ", encryption") +
                             (answer == PromptAnswer::Ok ? ", yes to all" : ", no to all"));
                testing::TempDir run;
                mkdir((run / "in").c_str(), 0700);
                mkdir((run / "out").c_str(), 0700);
                mkdir((run / "sent").c_str(), 0700);
                std::vector<std::string> inputs, contents;
                for (const std::string& name : c.inputs) {
                    const std::string path = run / ("in/" + name);
                    mkdir(std::string(path.substr(0, path.rfind('/'))).c_str(), 0700);
                    contents.push_back("content of " + name);
                    WriteFile(path, contents.back());
                    inputs.push_back(path);
                }
                if (decrypt) {
                    // Each received in a container of its own name; the headers carry the names.
                    std::vector<std::string> containers;
                    for (size_t i = 0; i < inputs.size(); ++i) {
                        containers.push_back(run / ("sent/" + std::to_string(i) + ".CRY"));
                        ASSERT_EQ(EncryptFile(context, {.inputPath = inputs[i],
                                                        .binaryPath = containers.back(),
                                                        .toPublicPassword = pub}),
                                  EncryptStatus::kOk);
                    }
                    inputs = containers;
                }
                RunPrompt prompt(answer);
                RunOutputs made;
                for (const std::string& input : inputs) {
                    SettledOutput settled;
                    if (decrypt) {
                        ContainerSummary summary;
                        ASSERT_EQ(ProbeContainer(input, summary), ProbeStatus::kOk);
                        settled = SettleDecryptionOutput(run / "out", summary.header.sourceName, inputs, prompt, &made);
                    } else {
                        settled = SettleEncryptionOutput(run / "out", input, ".CRY", inputs, prompt, &made);
                    }
                    ASSERT_FALSE(settled.path.empty()) << input;
                    const RunOutputs::Before before = RunOutputs::Look(settled.path);
                    if (decrypt) {
                        EXPECT_TRUE(DecryptTo(input, settled.path).Decrypted());
                    } else {
                        EXPECT_EQ(EncryptFile(context, {.inputPath = input,
                                                        .binaryPath = settled.path,
                                                        .toPublicPassword = pub}),
                                  EncryptStatus::kOk);
                    }
                    made.RecordIfMade(before);
                }
                const std::vector<std::string> names = FolderNames(run / "out");
                std::vector<std::string> expected = decrypt ? c.decryptedNames : c.encryptedNames;
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(names, expected);
                // Nobody was asked; every renaming was told.
                EXPECT_EQ(prompt.Questions(), 0u);
                EXPECT_EQ(prompt.shown.size(), decrypt ? c.decryptRenamings : c.inputs.size() - 1);
                for (const PromptMessage& m : prompt.shown) {
                    EXPECT_NE(m.text.find("はこの処理で作成したファイルのため、出力ファイル名を '"), std::string::npos)
                        << m.text;
                }
                // Every input comes back whole.
                std::vector<std::string> back;
                for (const std::string& name : names) {
                    if (decrypt) {
                        back.push_back(ReadFile(run / ("out/" + name)));
                        continue;
                    }
                    const std::string plain = run / ("plain-" + name);
                    ASSERT_TRUE(DecryptTo(run / ("out/" + name), plain).Decrypted()) << name;
                    back.push_back(ReadFile(plain));
                }
                std::sort(back.begin(), back.end());
                std::sort(contents.begin(), contents.end());
                EXPECT_EQ(back, contents);
            }
        }
    }
}

}  // namespace
}  // namespace orvekan
