// Runs a long piece of work (one pipeline call) on a worker thread while the window's event loop
// goes on, so the windows repaint and the progress dialog moves. The call itself returns only
// when the work is done, so a screen's run reads as plain sequential code.
//
// The runner carries the stop flag of a run: Cancel sets it, the job hands it to the pipeline
// (`PipelineContext::cancel`), which gives up within one buffer. The flag stays set until the
// next ClearCancel, so a batch can see that it was stopped and leave its other files alone.
// When the program is told to quit while a job runs, the job is stopped the same way, so the
// process never outlives its windows by the length of a run.
//
// One job at a time: a second Run while one is under way is refused. The window's events go on
// during a run, so a second click could otherwise start another on the same screen state and
// the same progress dialog.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>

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

    // Runs `job` on a worker thread and returns when it has finished; meanwhile events are
    // processed. False, and nothing run, when a job is already running. An exception thrown
    // by the job is thrown again here.
    bool Run(const Job& job);
    bool Running() const { return running_; }

    // The stop flag for the job's pipeline context.
    const std::atomic<bool>* CancelFlag() const { return &cancel_; }
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    // A new run (a click on the run button) starts with the flag down.
    void ClearCancel() { cancel_.store(false, std::memory_order_relaxed); }

signals:
    // A job has ended (after its last Progress), on the window's thread.
    void Finished();
    // Bytes done of bytes total for the file at hand, sent on the window's thread a few times
    // a second while a job runs.
    void Progress(quint64 done, quint64 total);

private:
    class ThreadPrompt;
    void ReportProgress();

    UserPrompt& prompt_;
    bool running_ = false;
    std::atomic<uint64_t> done_{0};
    std::atomic<uint64_t> total_{0};
    std::atomic<bool> changed_{false};
    std::atomic<bool> cancel_{false};
};

}  // namespace orvekan
