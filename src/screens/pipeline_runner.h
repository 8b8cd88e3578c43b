// Runs a long piece of work (one pipeline call) on a worker thread. Start returns at once; the
// window's event loop goes on as ever, and what was asked to follow the job runs on the
// window's thread once it has ended. A screen's run is therefore a chain of such steps, each
// continuing from the end of the one before, never a wait inside the window's thread.
//
// The runner carries the stop flag of a run: Cancel sets it, the job hands it to the pipeline
// (`PipelineContext::cancel`), which gives up within one buffer. The flag stays set until the
// next ClearCancel, so a batch can see that it was stopped and leave its other files alone.
// A runner destroyed while its job runs stops the job and waits for it, so no thread outlives
// the windows.
//
// One job at a time: a second Start while one is under way is refused. The window's events go
// on during a run, so a second click could otherwise start another on the same screen state and
// the same progress dialog.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "common/user_prompt.h"
#include "engine/pipelines.h"

namespace orvekan {

class PipelineRunner : public QObject {
    Q_OBJECT
public:
    // `prompt` answers the questions a job asks; they are shown from the window's thread.
    explicit PipelineRunner(UserPrompt& prompt, QObject* parent = nullptr);
    ~PipelineRunner() override;

    // The job gets a progress callback for its pipeline context and a prompt that may be used
    // from the worker thread.
    using Job = std::function<void(const ProgressCallback& progress, UserPrompt& prompt)>;
    using Then = std::function<void()>;

    // Starts `job` on a worker thread and returns at once. When it has ended, `then` runs on the
    // window's thread, then Finished is sent. The job's questions go to `asker` when given (on
    // the window's thread), else to the runner's prompt. False, and nothing started, when a job
    // is already running. A job that throws is told to the person, and `then` still runs.
    bool Start(Job job, Then then = {}, UserPrompt* asker = nullptr);

    // The same for work with a result: `done` gets what `work` returned, or `failed` when it
    // threw.
    template <typename Result>
    bool Start(std::function<Result(const ProgressCallback&, UserPrompt&)> work,
               std::function<void(Result)> done, Result failed, UserPrompt* asker = nullptr) {
        auto result = std::make_shared<Result>(std::move(failed));
        return Start([work = std::move(work), result](const ProgressCallback& progress,
                                                      UserPrompt& prompt) { *result = work(progress, prompt); },
                     [done = std::move(done), result] {
                         if (done) done(std::move(*result));
                     },
                     asker);
    }

    bool Running() const { return running_; }

    // The stop flag for the job's pipeline context.
    const std::atomic<bool>* CancelFlag() const { return &cancel_; }
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    // A new run (a click on the run button) starts with the flag down.
    void ClearCancel() { cancel_.store(false, std::memory_order_relaxed); }

signals:
    // A job has ended (after its last Progress and its `then`, which may have started the next
    // job already), on the window's thread.
    void Finished();
    // Bytes done of bytes total for the file at hand, sent on the window's thread a few times
    // a second while a job runs.
    void Progress(quint64 done, quint64 total);

private:
    class ThreadPrompt;
    void ReportProgress();
    void Complete();

    UserPrompt& prompt_;
    UserPrompt* asker_ = nullptr;
    bool running_ = false;
    std::thread worker_;
    Then then_;
    std::exception_ptr failure_;
    std::unique_ptr<ThreadPrompt> threadPrompt_;
    QTimer ticker_;
    std::atomic<uint64_t> done_{0};
    std::atomic<uint64_t> total_{0};
    std::atomic<bool> changed_{false};
    std::atomic<bool> cancel_{false};
};

}  // namespace orvekan
