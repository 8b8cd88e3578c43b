// The mail editor's encryption and decryption, run off the window's thread behind a progress
// dialog with キャンセル. What follows a run (showing the text, the messages, wiping the work
// files) is handed in and runs on the window's thread once the run has ended.
#pragma once

#include <functional>
#include <string>

#include "engine/pipelines.h"
#include "screens/background_run.h"

class QWidget;

namespace orvekan {

class PipelineRunner;
class TProgressDialog;
class UiSeam;

class MailJob : public BackgroundRun {
    Q_OBJECT
public:
    MailJob(UiSeam& seam, QWidget* window);
    // A run still going when the editor goes is stopped and waited for, and the work files,
    // which hold the plain text, are wiped.
    ~MailJob() override;

    // Start the pipeline and return; false, and nothing started, while a run goes on.
    bool Encrypt(const EncryptRequest& request, std::function<void(EncryptStatus)> done);
    bool Decrypt(const DecryptRequest& request, std::function<void(DecryptStatus)> done);

    bool Running() const override;
    void CancelRun() override;

    TProgressDialog* Progress;

private:
    template <typename Status, typename Request>
    bool Start(const char* caption, const std::string& input, Request request,
               Status (*pipeline)(const PipelineContext&, const Request&), Status failed,
               std::function<void(Status)> done);

    UiSeam& seam_;
    PipelineRunner* runner_;
};

}  // namespace orvekan
