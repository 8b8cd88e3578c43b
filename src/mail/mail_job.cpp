/*
 * Runs encryption or decryption of a mail file on a PipelineRunner behind a progress dialog, whose
 * cancel request reaches the runner. Encrypt and Decrypt both go through Start, which refuses a
 * second run and builds the worker closure from the pipeline function and request. When the runner
 * finishes, the progress dialog is ended and the wait cursor released before the caller's callback
 * runs, and RunEnded is then emitted.
 */
#include "mail/mail_job.h"

#include <QWidget>
#include <utility>

#include "mail/mail_work_files.h"
#include "screens/pipeline_runner.h"
#include "screens/progress_dialog.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {

MailJob::MailJob(UiSeam& seam, QWidget* window) : BackgroundRun(window), seam_(seam) {
    runner_ = new PipelineRunner(seam_, this);
    Progress = new TProgressDialog("暗号化", window, &seam_);
    connect(runner_, &PipelineRunner::Progress, Progress, &TProgressDialog::SetProgress);
    connect(Progress, &TProgressDialog::CancelRequested, this, &MailJob::CancelRun);
}

MailJob::~MailJob() {
    // Whether a run was going must be read before the runner is deleted; the work files are wiped
    // only in that case.
    const bool running = runner_->Running();
    delete runner_;
    if (running) WipeMailWorkFiles(seam_);
}

bool MailJob::Running() const { return runner_->Running(); }

void MailJob::CancelRun() { runner_->Cancel(); }

template <typename Status, typename Request>
bool MailJob::Start(const char* caption, const std::string& input, Request request,
                    Status (*pipeline)(const PipelineContext&, const Request&), Status failed,
                    std::function<void(Status)> done) {
    // Nothing changes while a run is going, so that run's dialog and callback stay as they are.
    if (runner_->Running()) return false;
    // A cancel left over from an earlier run is cleared before the new one starts.
    runner_->ClearCancel();
    Progress->setWindowTitle(Q(caption));
    Progress->Begin({input});
    Progress->ShowFile(1, input);
    const std::string programDir = State().startup.programDir;
    const std::atomic<bool>* cancel = runner_->CancelFlag();
    // programDir is read here, on the window's thread, and captured by value together with the
    // request and the cancel flag pointer.
    std::function<Status(const ProgressCallback&, UserPrompt&)> work =
        [request = std::move(request), programDir, cancel, pipeline](const ProgressCallback& progress, UserPrompt&) {
            PipelineContext context{programDir, progress};
            context.cancel = cancel;
            return pipeline(context, request);
        };
    // Shared so the completion lambda can hold the cursor until the run ends; it is reset there
    // before `done` runs.
    auto wait = std::make_shared<WaitCursor>(seam_);
    return runner_->Start<Status>(
        std::move(work),
        [this, wait, done = std::move(done)](Status status) mutable {
            Progress->End();
            wait.reset();
            if (done) done(status);
            emit RunEnded();
        },
        failed);
}

bool MailJob::Encrypt(const EncryptRequest& request, std::function<void(EncryptStatus)> done) {
    return Start<EncryptStatus, EncryptRequest>("暗号化", request.inputPath, request, &EncryptFile,
                                                EncryptStatus::kCannotOpen, std::move(done));
}

bool MailJob::Decrypt(const DecryptRequest& request, std::function<void(DecryptStatus)> done) {
    return Start<DecryptStatus, DecryptRequest>("復号化", request.inputPath, request, &DecryptContainer,
                                                DecryptStatus::kCannotOpen, std::move(done));
}

}  // namespace orvekan
