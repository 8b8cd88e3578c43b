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
#include <functional>
#include <stdexcept>

#include "screens/pipeline_runner.h"
#include "screens/progress_dialog.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

TEST(PipelineRunnerTest, WindowsKeepWorkingWhileTheJobRunsAndASecondRunIsRefused) {
    ScriptedUiSeam seam;
    PipelineRunner runner(seam);
    std::atomic<bool> release{false};
    bool secondRan = false;
    bool secondAccepted = true;
    int ticks = 0;
    std::vector<std::pair<quint64, quint64>> reported;
    QObject::connect(&runner, &PipelineRunner::Progress,
                     [&](quint64 done, quint64 total) { reported.emplace_back(done, total); });

    // While the job waits, timers of the window's thread fire: one tries to start another
    // run, the last lets the job finish.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 2) secondAccepted = runner.Run([&](const ProgressCallback&, UserPrompt&) {
            secondRan = true;
        });
        if (ticks == 5) release = true;
    });
    timer.start(20);

    const Qt::HANDLE windowThread = QThread::currentThreadId();
    Qt::HANDLE jobThread = nullptr;
    PromptAnswer answer = PromptAnswer::Ok;
    seam.answers.push_back(PromptAnswer::Cancel);
    const bool ran = runner.Run([&](const ProgressCallback& progress, UserPrompt& prompt) {
        jobThread = QThread::currentThreadId();
        progress(10, 100);
        answer = prompt.Show({"上書きしますか？", "確認", PromptIcon::Question, PromptButtons::OkCancel});
        while (!release) QThread::msleep(5);
        progress(100, 100);
    });
    timer.stop();

    EXPECT_TRUE(ran);
    EXPECT_FALSE(runner.Running());
    EXPECT_NE(jobThread, windowThread);
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(secondAccepted);
    EXPECT_FALSE(secondRan);
    // The question was asked on the window's seam and its answer came back to the job.
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(answer, PromptAnswer::Cancel);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), (std::pair<quint64, quint64>{100, 100}));
}

TEST(PipelineRunnerTest, AFailureOfTheJobIsToldAndTheRunnerIsFreeAgain) {
    ScriptedUiSeam seam;
    PipelineRunner runner(seam);
    EXPECT_NO_THROW(runner.Run([](const ProgressCallback&, UserPrompt&) {
        throw std::runtime_error("disk gone");
    }));
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "処理中に予期しないエラーが発生しました。\r\n(disk gone)");
    EXPECT_EQ(seam.messages[0].caption, "エラー");
    EXPECT_FALSE(runner.Running());
    bool ran = false;
    EXPECT_TRUE(runner.Run([&](const ProgressCallback&, UserPrompt&) { ran = true; }));
    EXPECT_TRUE(ran);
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
    dialog.Begin(12);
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


// キャンセル, Escape and the close button all ask first; only "yes" stops the run, once.
TEST(ProgressDialogTest, EveryWayToStopAsksFirstAndStopsTheJobOnYes) {
    ScriptedUiSeam seam;
    PipelineRunner runner(seam);
    TProgressDialog dialog("暗号化", nullptr, &seam);
    QObject::connect(&dialog, &TProgressDialog::CancelRequested, &runner, &PipelineRunner::Cancel);
    dialog.Begin(2);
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
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    bool sawStop = false;
    ASSERT_TRUE(runner.Run([&](const ProgressCallback&, UserPrompt&) {
        while (!runner.CancelFlag()->load()) QThread::msleep(2);
        sawStop = true;
    }));
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(dialog.Cancelling());
    EXPECT_FALSE(dialog.CancelButton->isEnabled());
    EXPECT_EQ(dialog.Label2->text().toStdString(), "中止しています...");
    // A second ask while stopping asks nothing more; a new run starts with the flag down.
    dialog.close();
    EXPECT_EQ(seam.messages.size(), 1u);
    runner.ClearCancel();
    dialog.Begin(1);
    EXPECT_FALSE(runner.Cancelled());
    EXPECT_TRUE(dialog.CancelButton->isEnabled());
}

}  // namespace
}  // namespace orvekan
