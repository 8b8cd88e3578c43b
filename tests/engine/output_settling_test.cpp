#include "engine/output_settling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/output_names.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::WriteFile;

class OutputSettlingTest : public ::testing::Test {
protected:
    void SetUp() override { mkdir((dir / "out").c_str(), 0700); }
    testing::TempDir dir;
};

TEST_F(OutputSettlingTest, SameFileComparesIdentityNotText) {
    WriteFile(dir / "a.txt", "a");
    WriteFile(dir / "b.txt", "a");
    ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "hard.txt").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", (dir / "soft.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "alias").c_str()), 0);
    ASSERT_EQ(symlink("future.txt", (dir / "dangling.txt").c_str()), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {dir / "a.txt", "a.txt", true},                 // absolute against relative
        {dir / "a.txt", "./out/../a.txt", true},        // through other folders
        {dir / "a.txt", dir / "hard.txt", true},        // a hard link
        {dir / "a.txt", dir / "soft.txt", true},        // a symbolic link
        {dir / "a.txt", dir / "alias/a.txt", true},     // a linked folder
        {dir / "a.txt", dir / "b.txt", false},          // equal content is not the same file
        {dir / "a.txt", dir / "A.txt", false},
        {dir / "new.txt", "new.txt", true},             // neither exists: folder plus name
        {dir / "new.txt", dir / "alias/new.txt", true},
        {dir / "new.txt", dir / "out/new.txt", false},
        {dir / "future.txt", "dangling.txt", true},     // a write through the link creates it
        {dir / "new.txt", dir / "a.txt", false},
        {dir / "missing/x", dir / "missing/x", false},  // no folder: nothing to compare
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(OutputSettlingTest, AnOutputThatIsTheInputIsRefusedBeforeAnyQuestion) {
    WriteFile(dir / "data.CRY", "plain");
    WriteFile(dir / "memo.TXT", "armour");
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "alias").c_str()), 0);
    testing::ScriptedPrompt prompt;
    prompt.allowDefault = false;
    // A plain file named .CRY encrypted into its own folder.
    SettledOutput e = SettleEncryptionOutput(dir.path(), dir / "data.CRY", ".CRY", dir / "data.CRY", prompt);
    EXPECT_EQ(e.refusal, OutputRefusal::kSameAsInput);
    EXPECT_EQ(e.path, "");
    // The folder named another way.
    e = SettleEncryptionOutput(dir / "alias", "memo.txt", ".TXT", dir / "memo.TXT", prompt);
    EXPECT_EQ(e.refusal, OutputRefusal::kSameAsInput);
    // An armour whose stored name is its own name.
    SettledOutput d = SettleDecryptionOutput(dir / "alias/", "memo.TXT", dir / "memo.TXT", prompt);
    EXPECT_EQ(d.refusal, OutputRefusal::kSameAsInput);
    EXPECT_TRUE(prompt.shown().empty());
    // Any input of the run counts, not only the one at hand.
    const std::vector<std::string> inputs = {dir / "other.cry", dir / "memo.TXT"};
    d = SettleDecryptionOutput(dir.path(), "memo.TXT", inputs, prompt);
    EXPECT_EQ(d.refusal, OutputRefusal::kSameAsInput);
    EXPECT_TRUE(prompt.shown().empty());
}

TEST_F(OutputSettlingTest, ClashesAreSettledWithThePerson) {
    testing::ScriptedPrompt prompt;
    const std::string input = dir / "in.cry";
    WriteFile(input, "");
    WriteFile(dir / "out/a.txt", "");
    WriteFile(dir / "out/a0.txt", "");
    WriteFile(dir / "out/a1.txt", "");
    prompt.Queue(PromptAnswer::Cancel);
    prompt.Queue(PromptAnswer::Ok);
    SettledOutput settled = ResolveOutputName(dir / "out/", "a.txt", input, prompt);
    EXPECT_EQ(settled.path, dir / "out/a2.txt");
    EXPECT_TRUE(settled.renamed);
    ASSERT_EQ(prompt.shown().size(), 2u);
    EXPECT_EQ(prompt.shown()[0].text, "出力場所に、既に 'a.txt' が存在しています｡\n\r 上書きしますか？");
    EXPECT_FALSE(prompt.shown()[0].personOnly);
    EXPECT_EQ(prompt.shown()[1].text, "出力ファイル名を 'a2.txt' に変更しますか？");
    prompt.Queue(PromptAnswer::Ok);
    settled = ResolveOutputName(dir / "out/", "a.txt", input, prompt);
    EXPECT_EQ(settled.path, dir / "out/a.txt");
    EXPECT_FALSE(settled.renamed);
    for (int i = 2; i <= 9; ++i) WriteFile(dir / ("out/a" + std::to_string(i) + ".txt"), "");
    prompt.Queue(PromptAnswer::Cancel);
    settled = ResolveOutputName(dir / "out/", "a.txt", input, prompt);
    EXPECT_EQ(settled.path, "");
    EXPECT_EQ(settled.refusal, OutputRefusal::kDeclined);
    EXPECT_EQ(ResolveOutputName(dir / "out/", "..", input, prompt).refusal, OutputRefusal::kDeclined);
    // The encryption side: extension removed, first "~" removed, numbered on a clash.
    SettledOutput built = BuildOutputName(dir / "out", "/home/u/~ab~c.doc", ".CRY", input, prompt);
    EXPECT_EQ(built.path, dir / "out/ab~c.CRY");
    EXPECT_EQ(built.base, "ab~c");
}

TEST_F(OutputSettlingTest, AHiddenNameIsReplacedOnlyOnThePersonsOwnAnswer) {
    WriteFile(dir / "out/.bashrc", "mine");
    WriteFile(dir / "in.cry", "");
    // A standing yes declines the replacement; the numbered name is still offered.
    FixedAnswerPrompt yes(PromptAnswer::Ok);
    SettledOutput settled = SettleDecryptionOutput(dir / "out/", ".bashrc", dir / "in.cry", yes);
    EXPECT_EQ(settled.path, dir / "out/0.bashrc");
    EXPECT_TRUE(settled.renamed);
    // Asked properly, the question carries the mark and the person may still say yes.
    testing::ScriptedPrompt prompt;
    prompt.Queue(PromptAnswer::Ok);
    settled = SettleDecryptionOutput(dir / "out/", ".bashrc", dir / "in.cry", prompt);
    EXPECT_EQ(settled.path, dir / "out/.bashrc");
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_TRUE(prompt.shown()[0].personOnly);
}

}  // namespace
}  // namespace orvekan
