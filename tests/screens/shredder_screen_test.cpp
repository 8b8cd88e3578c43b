// The data shredder: its controls, the run with one question per file, the list left holding
// exactly the declined and failed files, and files dropped on the launcher reaching its list.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "screens/file_picking_panel.h"
#include "screens/orvek_shu.h"
#include "screens/progress_dialog.h"
#include "screens/orvekan_main.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// SetUp starts the program normally and makes a "files" folder under the test directory, mode
// 0700. Every test file lives in that folder.
class ShredderTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        ::mkdir(Folder().c_str(), 0700);
    }
    TOrvekshu& Shredder() { return *forms->Orvekshu; }
    FilePickingPanel& Panel() { return *Shredder().Panel; }
    std::string Folder() const { return dir / "files"; }
    std::string File(const std::string& name) const { return Folder() + "/" + name; }
    // Reads the names shown in FileListBox1, which is the directory browser. Entries() is the
    // separate list of full paths waiting to be shredded.
    std::vector<std::string> FileList() {
        std::vector<std::string> names;
        for (int i = 0; i < Panel().FileListBox1->count(); ++i) {
            names.push_back(Panel().FileListBox1->item(i)->text().toStdString());
        }
        return names;
    }
    // The exact per-file confirmation: a "\r\n" line break, then the path in single quotes.
    PromptMessage Question(const std::string& path) {
        return Box("ファイルを裁断します｡よろしいですか？\r\n'" + path + "'", "確認", PromptIcon::Question,
                   PromptButtons::YesNo);
    }
};

TEST_F(ShredderTest, ControlsMenusAndHelp) {
    TOrvekshu& s = Shredder();
    EXPECT_EQ(s.windowTitle(), QString::fromUtf8("ﾃﾞｰﾀ･ｼｭﾚｯﾀﾞｰ"));
    EXPECT_EQ(s.SpeedButton2->toolTip(), QString::fromUtf8("裁断実行"));
    EXPECT_EQ(s.SpeedButton3->toolTip(), QString::fromUtf8("ヘルプ"));
    const struct {
        QAction* action;
        const char* caption;
    } items[] = {
        {s.KR1, "裁断実行(&R)..."},       {s.KX1, "終了(&X)"},
        {s.KC1, "目次(&C)"},              {s.KS1, "キーワードで検索(&S)..."},
        {s.KH2, "ヘルプの使い方(&H)"},    {s.KA2, "バージョン情報(&A)..."},
    };
    // Each menu action is checked against its caption, mnemonic marker included.
    for (const auto& i : items) EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
    // The filter box holds three entries, the mask starts as "*.*", and the browser starts in the
    // home directory.
    EXPECT_EQ(Panel().FilterComboBox1->count(), 3);
    EXPECT_EQ(Panel().edit1->text(), "*.*");
    EXPECT_EQ(Panel().Directory(), QDir::homePath().toStdString());
    Click(s.SpeedButton3);
    s.KC1->trigger();
    s.KS1->trigger();
    s.KH2->trigger();
    // SpeedButton3 asks for context help 150. Each menu item sends its own command with 0. The
    // calls are recorded in the order they were triggered.
    EXPECT_EQ(seam.helpCalls, (std::vector<ScriptedUiSeam::HelpCall>{{HelpCommand::Context, 150},
                                                                      {HelpCommand::Contents, 0},
                                                                      {HelpCommand::KeywordSearch, 0},
                                                                      {HelpCommand::HelpOnHelp, 0}}));
    // The launcher's button opens it; closing only hides it and the list stays.
    Click(forms->Orvekan->BitBtn3);
    EXPECT_TRUE(s.isVisible());
    // "kept" is never written, so AddFiles takes a path whether or not it exists.
    Panel().AddFiles({File("kept")});
    s.KX1->trigger();
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(Panel().Count(), 1);
}

TEST_F(ShredderTest, AnEmptyListIsRefused) {
    // With nothing listed, one error appears before any question. Its icon is Question even though
    // it is an error.
    RunClick(Shredder().SpeedButton2);
    EXPECT_EQ(seam.messages, std::vector<PromptMessage>{Box("ファイルを選択してください｡", "エラー",
                                                            PromptIcon::Question)});
}

TEST_F(ShredderTest, YesNoYesDestroysTheFirstAndThirdAndKeepsTheSecond) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "other.doc"}) WriteFile(File(name), name);
    Panel().SetDirectory(Folder());
    ASSERT_EQ(FileList(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "other.doc"}));
    // The files are added as c, a, b, yet the questions come as a, b, c, so the run follows the
    // entries' sorted order.
    Panel().AddFiles({File("c.txt"), File("a.txt"), File("b.txt")});
    // The answers are used in question order: Yes to a, No to b, Yes to c.
    seam.answers = {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Yes};
    RunClick(Shredder().SpeedButton2);
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{Question(File("a.txt")), Question(File("b.txt")),
                                                         Question(File("c.txt"))}));
    EXPECT_FALSE(Exists(File("a.txt")));
    EXPECT_EQ(ReadIfExists(File("b.txt")), "b.txt");
    EXPECT_FALSE(Exists(File("c.txt")));
    // Only the declined file stays in the list. The browser is refreshed and drops the two
    // shredded names, while the unlisted other.doc remains.
    EXPECT_EQ(Panel().Entries(), std::vector<std::string>{File("b.txt")});
    EXPECT_EQ(FileList(), (std::vector<std::string>{"b.txt", "other.doc"}));
}

TEST_F(ShredderTest, EachQuestionShowsWhereTheRunStandsAndCanShredTheRest) {
    const std::vector<std::string> files = {File("a.txt"), File("b.txt"), File("c.txt"), File("d.txt")};
    for (const std::string& f : files) WriteFile(f, "x");
    Panel().AddFiles(files);
    // The first is answered Yes, the second "すべて裁断": the others go without a question. A
    // file dropped on the launcher meanwhile waits in the list.
    WriteFile(File("dropped.txt"), "x");
    // The zero timer fires while the run is processing events, between questions. The dropped file
    // joins the list but not the running batch, so it is neither asked about nor shredded.
    QTimer::singleShot(0, &Shredder(), [&] { Shredder().TakeDroppedFiles({File("dropped.txt")}); });
    // Choice{No, 0} is the first extra button, "すべて裁断". Only two questions are asked; c and d are
    // shredded without one.
    seam.choices = {Choice{PromptAnswer::Yes, -1}, Choice{PromptAnswer::No, 0}};
    RunClick(Shredder().SpeedButton2);
    ASSERT_EQ(seam.choiceQuestions.size(), 2u);
    EXPECT_EQ(seam.choiceQuestions[0].message, Question(files[0]));
    // The detail is "position / total", and the total counts only the four files the run started
    // with.
    EXPECT_EQ(seam.choiceQuestions[0].detail, "1 / 4");
    EXPECT_EQ(seam.choiceQuestions[1].message, Question(files[1]));
    EXPECT_EQ(seam.choiceQuestions[1].detail, "2 / 4");
    EXPECT_EQ(seam.choiceQuestions[0].extraButtons, (std::vector<std::string>{"すべて裁断", "中止"}));
    EXPECT_EQ(seam.choiceQuestions[0].escapeExtra, 1) << "Escape stops the run";
    for (const std::string& f : files) EXPECT_FALSE(Exists(f)) << f;
    EXPECT_EQ(Panel().Entries(), std::vector<std::string>{File("dropped.txt")});
    EXPECT_TRUE(Exists(File("dropped.txt")));
}

TEST_F(ShredderTest, StopKeepsTheFileAtHandAndTheRestListed) {
    const std::vector<std::string> files = {File("a.txt"), File("b.txt"), File("c.txt")};
    for (const std::string& f : files) WriteFile(f, "x");
    Panel().AddFiles(files);
    // Choice{No, 1} is "中止". The run stops at b, so b and c stay on disk and in the list.
    seam.choices = {Choice{PromptAnswer::Yes, -1}, Choice{PromptAnswer::No, 1}};
    RunClick(Shredder().SpeedButton2);
    EXPECT_EQ(seam.choiceQuestions.size(), 2u);
    EXPECT_FALSE(Exists(files[0]));
    EXPECT_TRUE(Exists(files[1]));
    EXPECT_TRUE(Exists(files[2]));
    EXPECT_EQ(Panel().Entries(), (std::vector<std::string>{files[1], files[2]}));
    // The two questions, no refusal, and the closing summary of the stopped run.
    ASSERT_EQ(seam.messages.size(), 3u);
    EXPECT_EQ(seam.messages[2].text, "裁断を中止しました。\r\n完了 1 件、失敗 0 件、未処理 2 件\r\n\r\n完了:\r\n'" +
                                         files[0] + "'\r\n\r\n未処理 (入力ファイルはそのままです):\r\n'" + files[1] +
                                         "'\r\n'" + files[2] + "'");
}

TEST_F(ShredderTest, ClosingTheShredderStopsTheRun) {
    const std::vector<std::string> files = {File("a.txt"), File("b.txt")};
    for (const std::string& f : files) WriteFile(f, "x");
    Panel().AddFiles(files);
    Shredder().show();
    // Runs inside the run, before the first question comes.
    QTimer::singleShot(0, &Shredder(), [&] { Shredder().close(); });
    RunClick(Shredder().SpeedButton2);
    EXPECT_TRUE(seam.choiceQuestions.empty());
    for (const std::string& f : files) EXPECT_TRUE(Exists(f)) << f;
    EXPECT_EQ(Panel().Entries(), files);
    EXPECT_FALSE(Shredder().isVisible());
}

TEST_F(ShredderTest, CancelInTheProgressDialogKeepsEveryFileListedAndWhole) {
    const std::vector<std::string> files = {File("a.txt"), File("b.txt")};
    for (const std::string& f : files) WriteFile(f, f);
    Panel().AddFiles(files);
    Shredder().show();
    bool cancelShown = false;
    // The timer fires while the progress dialog is showing. A Yes is queued first because clicking
    // Cancel asks "処理を中止しますか？" straight away, and that answer confirms the stop.
    QTimer::singleShot(0, &Shredder(), [&] {
        cancelShown = Shredder().Progress->isVisible() && Shredder().Progress->CancelButton != nullptr;
        seam.answers.push_back(PromptAnswer::Yes);
        Click(Shredder().Progress->CancelButton);
    });
    RunClick(Shredder().SpeedButton2);
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(seam.choiceQuestions.empty()) << "no file is asked for once stopped";
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[0].text.rfind("処理を中止しますか？", 0), 0u);
    // Two messages are expected: the stop confirmation, then a summary with 0 done and 2 untouched
    // files. Each file holds its own path as content, so reading it back shows it is whole.
    EXPECT_EQ(seam.messages[1].text, "裁断を中止しました。\r\n完了 0 件、失敗 0 件、未処理 2 件\r\n\r\n"
                                     "未処理 (入力ファイルはそのままです):\r\n'" +
                                         files[0] + "'\r\n'" + files[1] + "'");
    for (const std::string& f : files) EXPECT_EQ(ReadIfExists(f), f);
    EXPECT_EQ(Panel().Entries(), files);
    EXPECT_FALSE(Shredder().Progress->isVisible());
    EXPECT_FALSE(Shredder().Running());
}

TEST_F(ShredderTest, AFileThatIsGoneIsReportedAndStaysListed) {
    WriteFile(File("gone.txt"), "x");
    WriteFile(File("here.txt"), "y");
    Panel().AddFiles({File("gone.txt"), File("here.txt")});
    // The file is removed after it is listed. The run still asks about it, because the file's
    // absence shows up only when shredding is tried.
    RemoveFile(File("gone.txt"));
    RunClick(Shredder().SpeedButton2);
    // With no choices queued, the question is answered Yes, since here.txt is shredded. The order
    // is: question, error with its reason, next question, then the "注意" summary. The summary has
    // an Exclamation icon because a file failed.
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{
                                 Question(File("gone.txt")),
                                 Box("ファイルを裁断できません｡\r\n'" + File("gone.txt") +
                                         "'\r\nファイルが見つかりません。",
                                     "エラー", PromptIcon::Question),
                                 Question(File("here.txt")),
                                 Box("裁断が終わりました。\r\n完了 1 件、失敗 1 件、未処理 0 件\r\n\r\n完了:\r\n'" +
                                         File("here.txt") + "'\r\n\r\n失敗:\r\n'" + File("gone.txt") +
                                         "'  ファイルが見つかりません。",
                                     "注意", PromptIcon::Exclamation)}));
    EXPECT_EQ(Panel().Entries(), std::vector<std::string>{File("gone.txt")});
    EXPECT_FALSE(Exists(File("here.txt")));
}

// A run over several files ends with what became of each when one failed or the run was stopped,
// after the failure's own message; a single file, or a run without either, needs no summary.
TEST_F(ShredderTest, ASummaryClosesARunOfSeveralFilesWithAFailureOrAStop) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) WriteFile(File(name), name);
    Panel().AddFiles({File("a.txt"), File("b.txt"), File("c.txt"), File("d.txt")});
    RemoveFile(File("b.txt"));
    // a: yes; b (gone by then): yes, and it fails; c: "中止", which keeps c and d.
    seam.choices = {Choice{PromptAnswer::Yes, -1}, Choice{PromptAnswer::Yes, -1}, Choice{PromptAnswer::No, 1}};
    RunClick(Shredder().SpeedButton2);
    // The five messages are: question a, question b, the error for b, question c and the summary.
    ASSERT_EQ(seam.messages.size(), 5u) << ::testing::PrintToString(seam.messages);
    EXPECT_EQ(seam.messages[2], Box("ファイルを裁断できません｡\r\n'" + File("b.txt") + "'\r\nファイルが見つかりません。",
                                    "エラー", PromptIcon::Question));
    EXPECT_EQ(seam.messages[4],
              Box("裁断を中止しました。\r\n完了 1 件、失敗 1 件、未処理 2 件\r\n\r\n完了:\r\n'" + File("a.txt") +
                      "'\r\n\r\n失敗:\r\n'" + File("b.txt") + "'  ファイルが見つかりません。" +
                      "\r\n\r\n未処理 (入力ファイルはそのままです):\r\n'" + File("c.txt") + "'\r\n'" + File("d.txt") + "'",
                  "注意", PromptIcon::Exclamation));
    EXPECT_FALSE(Exists(File("a.txt")));
    EXPECT_EQ(ReadIfExists(File("c.txt")), "c.txt");
    // The list keeps the failed b and the untouched c and d, in sorted order.
    EXPECT_EQ(Panel().Entries(), (std::vector<std::string>{File("b.txt"), File("c.txt"), File("d.txt")}));

    // One file that fails: its own message says it all.
    Panel().Clear();
    WriteFile(File("b.txt"), "x");
    Panel().AddFiles({File("b.txt")});
    // The only file is removed after listing. The run then gives exactly the question and the
    // failure, with no summary.
    RemoveFile(File("b.txt"));
    // Messages from the first run are cleared so that indexes restart at 0.
    seam.ClearRecord();
    seam.answers = {PromptAnswer::Yes};
    RunClick(Shredder().SpeedButton2);
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[1].text.rfind("ファイルを裁断できません｡", 0), 0u) << seam.messages[1].text;
}

// A file with another name (a hard link) loses only the listed name; the other keeps the data,
// and the person is told.
TEST_F(ShredderTest, AFileWithAnotherNameLosesOnlyThatName) {
    WriteFile(File("linked.txt"), "kept by the other name");
    // A second name is made outside the shredder's folder. The shredder sees the other link,
    // removes only the listed name without overwriting, and says so with an Information icon.
    ASSERT_EQ(::link(File("linked.txt").c_str(), (dir / "backup.txt").c_str()), 0);
    Panel().AddFiles({File("linked.txt")});
    RunClick(Shredder().SpeedButton2);
    EXPECT_EQ(seam.messages,
              (std::vector<PromptMessage>{
                  Question(File("linked.txt")),
                  Box("他の名前（ハードリンク）が残っているため、上書きせずに名前だけ削除しました。\r\n'" +
                          File("linked.txt") + "'",
                      "注意", PromptIcon::Information)}));
    EXPECT_FALSE(Exists(File("linked.txt")));
    EXPECT_EQ(ReadIfExists(dir / "backup.txt"), "kept by the other name");
    // The name is gone, so it leaves the list as a success.
    EXPECT_TRUE(Panel().Entries().empty());
}

// Root may remove any file, so this runs as an ordinary user (the permission run).
using ShredderPermissionsTest = ShredderTest;
TEST_F(ShredderPermissionsTest, AFileInAFolderWithoutWritePermissionStaysWhole) {
    if (geteuid() == 0) GTEST_SKIP() << "needs an unprivileged user; scripts/test.sh runs it as one";
    WriteFile(File("locked.txt"), "the only copy");
    // With the folder at 0500 the name cannot be removed. Because the content is intact, the run
    // must check this before overwriting anything.
    ASSERT_EQ(::chmod(Folder().c_str(), 0500), 0);
    Panel().AddFiles({File("locked.txt")});
    RunClick(Shredder().SpeedButton2);
    ::chmod(Folder().c_str(), 0700);
    EXPECT_EQ(seam.messages.back(), Box("ファイルを裁断できません｡\r\n'" + File("locked.txt") +
                                            "'\r\nフォルダーからファイルを削除する権限がありません。",
                                        "エラー", PromptIcon::Question));
    EXPECT_EQ(ReadIfExists(File("locked.txt")), "the only copy");
    EXPECT_EQ(Panel().Entries(), std::vector<std::string>{File("locked.txt")});
}

TEST_F(ShredderTest, FilesDroppedOnTheLauncherReachTheList) {
    WriteFile(File("x.txt"), "x");
    ::mkdir(File("folder").c_str(), 0700);
    TOrvekan& launcher = *forms->Orvekan;
    EXPECT_TRUE(launcher.acceptDrops());
    QMimeData mime;
    // x.txt is dropped twice, along with a folder.
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("x.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(File("folder"))),
                  QUrl::fromLocalFile(QString::fromStdString(File("x.txt")))});
    // Position and button have no effect on the result; only the URLs in the mime data matter.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: without a drag under way the application would not
    // deliver a drop.
    static_cast<QObject*>(&launcher)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    // The list holds each path once, in sorted order, and the folder is accepted as an entry.
    EXPECT_EQ(Panel().Entries(), (std::vector<std::string>{File("folder"), File("x.txt")}));
    // The shredder comes forward: the person sees where the files went.
    EXPECT_TRUE(forms->Orvekshu->isVisible());
}

}  // namespace
}  // namespace orvekan::testing
