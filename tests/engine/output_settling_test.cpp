/*
 * Tests of how an output path is settled before anything is written: the file-identity check
 * SameFile, refusal of an output that would be one of the run's inputs, overwrite and renumbering
 * questions, the hidden-name question only the person may answer, and the cleaning of control
 * characters from received names. Each test gets a fresh temporary folder with an "out" subfolder
 * made in SetUp. Questions go through ScriptedPrompt objects that take queued answers and keep
 * every message in shown(), so the tests check the wording, the order and whether any question was
 * asked at all.
 */
#include "engine/output_settling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/output_names.h"
#include "messages/prompted_settling.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

using testing::WriteFile;

std::string ReadIfThere(const std::string& path) {
    return access(path.c_str(), F_OK) == 0 ? testing::ReadFile(path) : "<none>";
}

class OutputSettlingTest : public ::testing::Test {
protected:
    // Every settling test uses this "out" subfolder as its output folder; the fixture, and so the
    // temporary folder, is new for each test.
    void SetUp() override { mkdir((dir / "out").c_str(), 0700); }
    testing::TempDir dir;
};

TEST_F(OutputSettlingTest, SameFileComparesIdentityNotText) {
    WriteFile(dir / "a.txt", "a");
    WriteFile(dir / "b.txt", "a");
    ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "hard.txt").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", (dir / "soft.txt").c_str()), 0);
    // "alias" points at the temporary folder itself, so "alias/a.txt" reaches a.txt by a different
    // path string.
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "alias").c_str()), 0);
    // The link's target does not exist, yet the case with "future.txt" and "dangling.txt" expects
    // the two to count as the same file.
    ASSERT_EQ(symlink("future.txt", (dir / "dangling.txt").c_str()), 0);
    // The working directory is saved, then moved into the temporary folder so the relative names
    // in the cases resolve there; the saved directory is restored after the loop.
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
    // Each pair is checked both ways round, so SameFile must give the same answer whichever
    // argument exists or is relative.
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
    // No answers are queued, so these settlings must finish without asking; shown() is checked
    // empty afterwards.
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
    // This overload takes every input of the run; the second entry matches even though the first
    // does not exist.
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
    // Cancel declines overwriting a.txt; because a.txt, a0.txt and a1.txt all exist, the proposed
    // new name is a2.txt, and Ok accepts it.
    prompt.Queue(PromptAnswer::Cancel);
    prompt.Queue(PromptAnswer::Ok);
    SettledOutput settled = ResolveOutputName(dir / "out/", "a.txt", input, prompt);
    EXPECT_EQ(settled.path, dir / "out/a2.txt");
    EXPECT_TRUE(settled.renamed);
    ASSERT_EQ(prompt.shown().size(), 2u);
    EXPECT_EQ(prompt.shown()[0].text, "出力場所に、既に 'a.txt' が存在しています｡\n\r 上書きしますか？");
    // An ordinary overwrite question is not person-only, unlike the hidden-name questions below.
    EXPECT_FALSE(prompt.shown()[0].personOnly);
    EXPECT_EQ(prompt.shown()[1].text, "出力ファイル名を 'a2.txt' に変更しますか？");
    // One Ok accepts the overwrite, so no renaming question follows and the original path comes
    // back.
    prompt.Queue(PromptAnswer::Ok);
    settled = ResolveOutputName(dir / "out/", "a.txt", input, prompt);
    EXPECT_EQ(settled.path, dir / "out/a.txt");
    EXPECT_FALSE(settled.renamed);
    // With a2 to a9 added, the names a0 to a9 are all taken; after the Cancel the result is a
    // refusal with an empty path.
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

TEST_F(OutputSettlingTest, AHiddenNameIsUsedOnlyOnThePersonsOwnAnswer) {
    WriteFile(dir / "in.cry", "");
    const std::string hiddenQuestion =
        "受け取ったファイル名 '.bashrc' は、隠しファイル (名前が「.」で始まるファイル) の名前です。\r\nこの名前で出力しますか？";
    struct Case {
        const char* what;
        bool exists;
        bool standingYes;                  // a blanket "yes" (-y) instead of the person
        std::vector<PromptAnswer> answers;  // the person's answers
        std::string path;                  // empty: refused as a hidden name
        size_t questions;
    } cases[] = {
        {"new file, yes to all", false, true, {}, "", 1},
        {"existing file, yes to all", true, true, {}, "", 1},
        {"new file, the person agrees", false, false, {PromptAnswer::Ok}, dir / "out/.bashrc", 1},
        {"new file, the person declines", false, false, {PromptAnswer::Cancel}, "", 1},
        {"existing file, the person agrees to both", true, false, {PromptAnswer::Ok, PromptAnswer::Ok},
         dir / "out/.bashrc", 2},
        {"existing file, the person agrees to the name only", true, false,
         {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Ok}, dir / "out/0.bashrc", 3},
    };
    // Each case first sets whether out/.bashrc already exists, since an existing file adds the
    // overwrite question.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.exists) {
            WriteFile(dir / "out/.bashrc", "mine");
        } else {
            unlink((dir / "out/.bashrc").c_str());
        }
        // Records like a scripted person; a standing yes answers all but the person's questions.
        testing::ScriptedPrompt person;
        person.allowDefault = false;
        for (PromptAnswer a : c.answers) person.Queue(a);
        // A prompt that answers Ok to everything stands for a blanket yes; in those cases the
        // hidden name is still refused after one question, so a person-only question is not taken
        // from it.
        FixedAnswerPrompt yes(PromptAnswer::Ok);
        std::vector<PromptMessage> asked;
        // Wraps whichever prompt the case uses and records every message before passing it on, so
        // the questions can be counted for both kinds.
        struct Recording : UserPrompt {
            UserPrompt* inner;
            std::vector<PromptMessage>* asked;
            PromptAnswer Show(const PromptMessage& m) override {
                asked->push_back(m);
                return inner->Show(m);
            }
        } recording;
        recording.inner = c.standingYes ? static_cast<UserPrompt*>(&yes) : &person;
        recording.asked = &asked;
        const SettledOutput settled = SettleDecryptionOutput(dir / "out/", ".bashrc", dir / "in.cry", recording);
        EXPECT_EQ(settled.path, c.path);
        EXPECT_EQ(settled.refusal, c.path.empty() ? OutputRefusal::kHiddenName : OutputRefusal::kNone);
        ASSERT_EQ(asked.size(), c.questions);
        // The hidden-name question always comes first and is marked person-only.
        EXPECT_EQ(asked[0].text, hiddenQuestion);
        EXPECT_TRUE(asked[0].personOnly);
        if (c.questions > 1) {
            EXPECT_TRUE(asked[1].personOnly) << asked[1].text;  // the overwrite
        }
        // Whatever the outcome, an existing .bashrc keeps "mine" and none is created: settling
        // chooses a path and writes nothing.
        EXPECT_EQ(ReadIfThere(dir / "out/.bashrc"), c.exists ? "mine" : "<none>");
    }
    // A hidden name that is the container itself is refused before any question.
    testing::ScriptedPrompt silent;
    silent.allowDefault = false;
    // The container is itself out/.hidden, so the identity refusal wins over the hidden-name
    // question.
    WriteFile(dir / "out/.hidden", "container");
    EXPECT_EQ(SettleDecryptionOutput(dir / "out/", ".hidden", dir / "out/.hidden", silent).refusal,
              OutputRefusal::kSameAsInput);
    EXPECT_TRUE(silent.shown().empty());
}

TEST_F(OutputSettlingTest, ControlCharactersOfAReceivedNameBecomeUnderscores) {
    WriteFile(dir / "in.cry", "");
    struct Case {
        std::string stored, written;
    } cases[] = {
        {"a\x1b[31mb\tc\x7f.txt", "a_[31mb_c_.txt"},
        {"line\r\nend.txt", "line__end.txt"},
        {"c1\u009b.txt", "c1_.txt"},
        {"evil\u202etxt.exe", "evil_txt.exe"},   // a direction mark would show another extension
        {"見積書\x01.doc", "見積書_.doc"},
        {"plain.txt", "plain.txt"},
    };
    for (const auto& c : cases) {
        testing::ScriptedPrompt prompt;
        prompt.allowDefault = false;
        const SettledOutput settled = SettleDecryptionOutput(dir / "out/", c.stored, dir / "in.cry", prompt);
        EXPECT_EQ(settled.path, dir / ("out/" + c.written)) << c.written;
    }
    // The hidden-name question names the file as it will be written.
    testing::ScriptedPrompt prompt;
    prompt.Queue(PromptAnswer::Cancel);
    // ".\x1bx" becomes "._x", which still starts with "." and so is asked about as a hidden name.
    EXPECT_EQ(SettleDecryptionOutput(dir / "out/", ".\x1bx", dir / "in.cry", prompt).refusal, OutputRefusal::kHiddenName);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_NE(prompt.shown()[0].text.find("'._x'"), std::string::npos) << prompt.shown()[0].text;
}

}  // namespace
}  // namespace orvekan
