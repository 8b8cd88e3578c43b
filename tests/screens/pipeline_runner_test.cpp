// Long work off the window's thread: the event loop goes on meanwhile, a second run is refused,
// progress and questions cross to the window's thread, failures come back to the caller.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <optional>
#include <functional>
#include <stdexcept>

#include "screens/widget_support.h"
#include "screens/pipeline_runner.h"
#include "screens/progress_dialog.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

// Waits on the window's thread, its events going on, until `done`.
void WaitUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(QTest::qWaitFor(done, 20000)) << "never happened";
}

TEST(PipelineRunnerTest, StartReturnsAtOnceWindowsKeepWorkingAndASecondStartIsRefused) {
    ScriptedUiSeam seam;
    PipelineRunner runner(seam);
    std::atomic<bool> release{false};
    bool secondRan = false;
    std::vector<std::pair<quint64, quint64>> reported;
    QObject::connect(&runner, &PipelineRunner::Progress,
                     [&](quint64 done, quint64 total) { reported.emplace_back(done, total); });
    int finishedSignals = 0;
    QObject::connect(&runner, &PipelineRunner::Finished, [&] { ++finishedSignals; });

    const Qt::HANDLE windowThread = QThread::currentThreadId();
    Qt::HANDLE jobThread = nullptr;
    Qt::HANDLE thenThread = nullptr;
    PromptAnswer answer = PromptAnswer::Ok;
    seam.answers.push_back(PromptAnswer::Cancel);
    std::vector<std::string> order;
    const bool started = runner.Start(
        [&](const ProgressCallback& progress, UserPrompt& prompt) {
            jobThread = QThread::currentThreadId();
            progress(10, 100);
            answer = prompt.Show({"上書きしますか？", "確認", PromptIcon::Question, PromptButtons::OkCancel});
            while (!release) QThread::msleep(5);
            progress(100, 100);
        },
        [&] {
            thenThread = QThread::currentThreadId();
            order.push_back(finishedSignals == 0 ? "then" : "late then");
        });
    ASSERT_TRUE(started);
    // Back at once, with the job under way: a second start is refused and runs nothing.
    EXPECT_TRUE(runner.Running());
    EXPECT_FALSE(runner.Start([&](const ProgressCallback&, UserPrompt&) { secondRan = true; }));
    // The question is asked on the window's seam while the job waits for it.
    WaitUntil([&] { return seam.messages.size() == 1; });
    EXPECT_TRUE(runner.Running());
    release = true;
    WaitUntil([&] { return finishedSignals == 1; });

    EXPECT_FALSE(runner.Running());
    EXPECT_NE(jobThread, windowThread);
    EXPECT_EQ(thenThread, windowThread);
    EXPECT_EQ(order, std::vector<std::string>{"then"});
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(answer, PromptAnswer::Cancel);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), (std::pair<quint64, quint64>{100, 100}));
}

TEST(PipelineRunnerTest, TheTypedResultReachesTheWindowAndAQuestionGoesToTheAskerGiven) {
    ScriptedUiSeam seam;
    ScriptedUiSeam asker;
    asker.answers.push_back(PromptAnswer::Yes);
    PipelineRunner runner(seam);
    std::optional<EncryptStatus> got;
    std::function<EncryptStatus(const ProgressCallback&, UserPrompt&)> work =
        [](const ProgressCallback&, UserPrompt& prompt) {
            return prompt.Show({"裁断しますか？", "確認", PromptIcon::Question, PromptButtons::YesNo}) ==
                           PromptAnswer::Yes
                       ? EncryptStatus::kDiskFull
                       : EncryptStatus::kOk;
        };
    ASSERT_TRUE(runner.Start<EncryptStatus>(work, [&](EncryptStatus status) { got = status; },
                                            EncryptStatus::kCannotOpen, &asker));
    WaitUntil([&] { return got.has_value(); });
    EXPECT_EQ(*got, EncryptStatus::kDiskFull);
    EXPECT_EQ(asker.messages.size(), 1u);
    EXPECT_TRUE(seam.messages.empty());
}

TEST(PipelineRunnerTest, AFailureOfTheJobIsToldItsFollowUpStillRunsAndTheRunnerIsFreeAgain) {
    ScriptedUiSeam seam;
    PipelineRunner runner(seam);
    std::optional<EncryptStatus> got;
    std::function<EncryptStatus(const ProgressCallback&, UserPrompt&)> work =
        [](const ProgressCallback&, UserPrompt&) -> EncryptStatus { throw std::runtime_error("disk gone"); };
    ASSERT_TRUE(runner.Start<EncryptStatus>(work, [&](EncryptStatus status) { got = status; },
                                            EncryptStatus::kCannotOpen));
    WaitUntil([&] { return got.has_value(); });
    EXPECT_EQ(*got, EncryptStatus::kCannotOpen);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "処理中に予期しないエラーが発生しました。\r\n(disk gone)");
    EXPECT_EQ(seam.messages[0].caption, "エラー");
    EXPECT_FALSE(runner.Running());
    bool ran = false;
    EXPECT_TRUE(runner.Start([&](const ProgressCallback&, UserPrompt&) { ran = true; }));
    WaitUntil([&] { return !runner.Running(); });
    EXPECT_TRUE(ran);
}

// A runner that goes away while its job runs (the program ending) stops the job and waits for
// it, even while the job waits for an answer that will never come.
TEST(PipelineRunnerTest, ARunnerDestroyedDuringItsJobStopsItAndWaitsForIt) {
    ScriptedUiSeam seam;
    std::atomic<bool> sawStop{false};
    std::atomic<bool> asked{false};
    PromptAnswer answer = PromptAnswer::Yes;
    {
        PipelineRunner runner(seam);
        ASSERT_TRUE(runner.Start([&](const ProgressCallback&, UserPrompt& prompt) {
            asked = true;
            answer = prompt.Show({"上書きしますか？", "確認", PromptIcon::Question, PromptButtons::YesNo});
            while (!runner.CancelFlag()->load()) QThread::msleep(2);
            sawStop = true;
        }));
        while (!asked) QThread::msleep(2);
    }
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(answer, PromptAnswer::No);
    EXPECT_TRUE(seam.messages.empty());
}

TEST(ProgressDialogTest, ShowsTheFileItsNumberAndThePercentage) {
    const struct {
        uint64_t done, total;
        int percent;
    } cases[] = {
        {0, 0, 0},       {0, 1000, 0},      {500, 1000, 50},
        {999, 1000, 99}, {1000, 1000, 100}, {(1ull << 62), (1ull << 63), 50},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done;

    TProgressDialog dialog("暗号化", nullptr);
    dialog.Begin(std::vector<std::string>(12, "/nonexistent/file"));
    EXPECT_FALSE(dialog.isVisible());
    dialog.ShowFile(3, "/home/someone/report.doc");
    dialog.SetProgress(250, 1000);
    EXPECT_EQ(dialog.Label1->text().toStdString(), "report.doc");
    EXPECT_EQ(dialog.Label2->text().toStdString(), "3 / 12 件目");
    EXPECT_EQ(dialog.Percent(), 25);
    // The next file starts again from 0; the person cannot close the dialog of a run.
    dialog.ShowFile(4, "/home/someone/b.txt");
    EXPECT_EQ(dialog.Percent(), 0);
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    dialog.End();
    EXPECT_FALSE(dialog.isVisible());
}


TEST(ProgressDialogTest, SizesAndTheTimeLeftReadAsPeopleSayThem) {
    const std::pair<uint64_t, const char*> sizes[] = {
        {0, "0 バイト"},          {1023, "1023 バイト"},      {1024, "1.0 KB"},
        {1536, "1.5 KB"},         {10 * 1024, "10 KB"},       {(1ull << 30), "1.0 GB"},
        {(1ull << 30) * 3 / 2, "1.5 GB"}, {(5ull << 40), "5.0 TB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(ByteSizeText(bytes), text) << bytes;
    const struct {
        int64_t elapsedMs;
        double fraction;
        const char* text;
    } times[] = {
        {2999, 0.5, ""},  // too early to tell
        {60000, 0.02, ""},  // too little done to tell
        {3000, 0.5, "残り 約 3 秒"},
        {10000, 0.1, "残り 約 1 分 30 秒"},
        {3600000, 0.25, "残り 約 3 時間 0 分"},
        {5000, 1.0, "残り 0 秒"},
    };
    for (const auto& t : times) EXPECT_EQ(TimeLeftText(t.elapsedMs, t.fraction), t.text) << t.elapsedMs;
}

// The whole run counts the bytes of every file: those before the file at hand (also one the run
// passed over) are done, and the file at hand by its own progress.
TEST(ProgressDialogTest, TheWholeRunCountsTheBytesOfAllItsFiles) {
    testing::TempDir dir;
    testing::WriteFile(dir / "a", std::string(1000, 'a'));
    testing::WriteFile(dir / "skipped", std::string(1000, 's'));
    testing::WriteFile(dir / "c", std::string(2000, 'c'));
    TProgressDialog dialog("復号化", nullptr);
    dialog.Begin({dir / "a", dir / "skipped", dir / "c"});
    dialog.ShowFile(1, dir / "a");
    dialog.SetProgress(500, 1000);
    EXPECT_EQ(dialog.Label3->text().toStdString(), "全体 500 バイト / 3.9 KB");
    EXPECT_EQ(dialog.ProgressBar2->value(), 12);
    // Numbered by its place in the run, the file passed over counted.
    dialog.ShowFile(2, dir / "c");
    EXPECT_EQ(dialog.Label2->text().toStdString(), "3 / 3 件目");
    EXPECT_EQ(dialog.Percent(), 0);
    EXPECT_EQ(dialog.ProgressBar2->value(), 50);
    // The pipeline's own count may differ from the file's size (a packed file): its share is used.
    dialog.SetProgress(3, 4);
    EXPECT_EQ(dialog.Label3->text().toStdString(), "全体 3.4 KB / 3.9 KB");
    EXPECT_EQ(dialog.ProgressBar2->value(), 87);
    EXPECT_EQ(dialog.Percent(), 75);
}

// キャンセル, Escape and the close button all ask first; only "yes" stops the run, once.
TEST(ProgressDialogTest, EveryWayToStopAsksFirstAndStopsTheJobOnYes) {
    ScriptedUiSeam seam;
    PipelineRunner runner(seam);
    TProgressDialog dialog("暗号化", nullptr, &seam);
    QObject::connect(&dialog, &TProgressDialog::CancelRequested, &runner, &PipelineRunner::Cancel);
    dialog.Begin({"/home/someone/a.doc", "/home/someone/b.doc"});
    dialog.ShowFile(1, "/home/someone/a.doc");
    ASSERT_NE(dialog.CancelButton, nullptr);
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(dialog.CancelButton, Qt::LeftButton); },
        [&] { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [&] { dialog.close(); },
    };
    for (const auto& way : ways) {
        seam.ClearRecord();
        seam.answers = {PromptAnswer::No};
        way();
        ASSERT_EQ(seam.messages.size(), 1u);
        EXPECT_EQ(seam.messages[0].buttons, PromptButtons::YesNo);
        EXPECT_FALSE(dialog.Cancelling());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(runner.Cancelled());
    }
    seam.ClearRecord();
    seam.answers = {PromptAnswer::Yes};
    // The job runs until it sees the stop, which comes from the dialog while it waits.
    std::atomic<bool> sawStop{false};
    ASSERT_TRUE(runner.Start([&](const ProgressCallback&, UserPrompt&) {
        while (!runner.CancelFlag()->load()) QThread::msleep(2);
        sawStop = true;
    }));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    WaitUntil([&] { return !runner.Running(); });
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(dialog.Cancelling());
    EXPECT_FALSE(dialog.CancelButton->isEnabled());
    EXPECT_EQ(dialog.Label2->text().toStdString(), "中止しています...");
    // A second ask while stopping asks nothing more; a new run starts with the flag down.
    dialog.close();
    EXPECT_EQ(seam.messages.size(), 1u);
    runner.ClearCancel();
    dialog.Begin({"/home/someone/c.doc"});
    EXPECT_FALSE(runner.Cancelled());
    EXPECT_TRUE(dialog.CancelButton->isEnabled());
}

}  // namespace
}  // namespace orvekan
