#include "screens/pipeline_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <thread>

#include "screens/ui_seam.h"

namespace orvekan {

// Passes a question from the worker thread to the window's thread and waits for the answer.
class PipelineRunner::ThreadPrompt : public UserPrompt {
public:
    ThreadPrompt(PipelineRunner& runner, UserPrompt& prompt) : runner_(runner), prompt_(prompt) {}
    PromptAnswer Show(const PromptMessage& message) override {
        if (QThread::currentThread() == runner_.thread()) return prompt_.Show(message);
        PromptAnswer answer = PromptAnswer::Cancel;
        QMetaObject::invokeMethod(
            &runner_, [&] { answer = prompt_.Show(message); }, Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    PipelineRunner& runner_;
    UserPrompt& prompt_;
};

PipelineRunner::PipelineRunner(UserPrompt& prompt, QObject* parent)
    : QObject(parent), prompt_(prompt) {}

PipelineRunner::~PipelineRunner() = default;

bool PipelineRunner::Run(const Job& job) {
    if (running_) return false;
    running_ = true;
    done_ = 0;
    total_ = 0;
    changed_ = false;

    ProgressCallback progress = [this](uint64_t done, uint64_t total) {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        changed_.store(true, std::memory_order_release);
    };
    ThreadPrompt prompt(*this, prompt_);
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;

    QTimer ticker;
    ticker.setInterval(100);
    connect(&ticker, &QTimer::timeout, this, &PipelineRunner::ReportProgress);
    ticker.start();

    std::thread worker([&] {
        try {
            job(progress, prompt);
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop ends early when the program quits (and no new loop runs then): the job is
    // stopped, and its staged files go with it. Events are still delivered while it winds
    // down, as a question of the job waits for its answer.
    if (!finished.load(std::memory_order_acquire)) Cancel();
    while (!finished.load(std::memory_order_acquire)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    worker.join();
    ticker.stop();
    ReportProgress();
    running_ = false;
    emit Finished();
    // What the job threw ended it: its staged outputs were removed as it unwound, and the
    // person is told rather than the program ending.
    if (failure) {
        std::string what = "?";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        prompt_.Show(PromptMessage{"処理中に予期しないエラーが発生しました。\r\n(" + what + ")", kCaptionError,
                                   PromptIcon::Error, PromptButtons::Ok});
    }
    return true;
}

void PipelineRunner::ReportProgress() {
    if (!changed_.exchange(false, std::memory_order_acquire)) return;
    emit Progress(done_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed));
}

}  // namespace orvekan
