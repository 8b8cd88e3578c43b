/*
 * Runs a job on a std::thread and brings its progress, questions and end back to the runner's
 * thread. The worker writes progress into atomics that a 100 ms timer reads. It posts Complete
 * when the job returns or throws, and Complete joins the worker, shows any failure, runs `then`
 * and emits Finished. Questions from the worker go through ThreadPrompt, which posts them to the
 * runner's thread and blocks until they are answered or abandoned.
 */
#include "screens/pipeline_runner.h"

#include <QThread>
#include <utility>

#include "screens/ui_seam.h"

namespace orvekan {

// Passes a question from the worker thread to the window's thread and waits for the answer.
// The wait ends unanswered (declined) when the runner goes away meanwhile, so a runner being
// destroyed never waits for a job that waits for it.
class PipelineRunner::ThreadPrompt : public UserPrompt {
public:
    explicit ThreadPrompt(PipelineRunner& runner) : runner_(runner) {}

    PromptAnswer Show(const PromptMessage& message) override {
        // Already on the runner's thread, so it asks directly: posting and then waiting would
        // block the very loop that has to run the posted call.
        if (QThread::currentThread() == runner_.thread()) return Target().Show(message);
        // Shared, so the posted call can still write its answer after an abandoned wait has
        // returned.
        auto pending = std::make_shared<Pending>();
        QMetaObject::invokeMethod(
            &runner_,
            [this, pending, message] {
                const PromptAnswer answer = Target().Show(message);
                std::lock_guard<std::mutex> lock(mutex_);
                pending->answer = answer;
                pending->answered = true;
                answered_.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(mutex_);
        answered_.wait(lock, [&] { return pending->answered || abandoned_; });
        return pending->answered ? pending->answer : DeclineAnswer(message.buttons);
    }

    void Abandon() {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
        answered_.notify_all();
    }

private:
    struct Pending {
        PromptAnswer answer = PromptAnswer::Cancel;
        bool answered = false;
    };
    UserPrompt& Target() { return runner_.asker_ != nullptr ? *runner_.asker_ : runner_.prompt_; }

    PipelineRunner& runner_;
    std::mutex mutex_;
    std::condition_variable answered_;
    bool abandoned_ = false;
};

PipelineRunner::PipelineRunner(UserPrompt& prompt, QObject* parent)
    : QObject(parent), prompt_(prompt), threadPrompt_(std::make_unique<ThreadPrompt>(*this)) {
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, &PipelineRunner::ReportProgress);
}

PipelineRunner::~PipelineRunner() {
    // Not joinable means no job was started, or Complete has already joined it.
    if (!worker_.joinable()) return;
    // Cancel comes first so the pipeline stops, Abandon releases a job blocked on a question, and
    // only then is join sure to return.
    Cancel();
    threadPrompt_->Abandon();
    worker_.join();
}

bool PipelineRunner::Start(Job job, Then then, UserPrompt* asker) {
    if (running_) return false;
    running_ = true;
    asker_ = asker;
    then_ = std::move(then);
    failure_ = nullptr;
    done_ = 0;
    total_ = 0;
    changed_ = false;
    ticker_.start();
    worker_ = std::thread([this, job = std::move(job)] {
        ProgressCallback progress = [this](uint64_t done, uint64_t total) {
            done_.store(done, std::memory_order_relaxed);
            total_.store(total, std::memory_order_relaxed);
            // The release store pairs with the acquire exchange in ReportProgress, so a tick that
            // sees the flag also sees these counts.
            changed_.store(true, std::memory_order_release);
        };
        try {
            job(progress, *threadPrompt_);
        } catch (...) {
            // Kept rather than thrown on, since an exception leaving a std::thread's function ends
            // the program.
            failure_ = std::current_exception();
        }
        QMetaObject::invokeMethod(this, &PipelineRunner::Complete, Qt::QueuedConnection);
    });
    return true;
}

void PipelineRunner::Complete() {
    worker_.join();
    ticker_.stop();
    ReportProgress();
    running_ = false;
    asker_ = nullptr;
    // Moved out, and running_ is already false, so `then` may call Start for the next step.
    Then then = std::move(then_);
    then_ = nullptr;
    // What the job threw ended it: its staged outputs were removed as it unwound, and the
    // person is told rather than the program ending.
    if (const std::exception_ptr failure = std::exchange(failure_, nullptr)) {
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
    if (then) then();
    emit Finished();
}

void PipelineRunner::ReportProgress() {
    // Emits only when the worker has reported something since the last tick.
    if (!changed_.exchange(false, std::memory_order_acquire)) return;
    emit Progress(done_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed));
}

}  // namespace orvekan
