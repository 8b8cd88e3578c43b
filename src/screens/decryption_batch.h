// The run button of the decryption screen, apart from its widgets: a batch over the files of the
// batch selection, or the one file on the screen. The run walks its files one step at a time:
// each pipeline call (and the shredding of a decrypted input) goes to a WorkRunner, which starts
// it and comes back when it has ended, so the window's thread never waits for a file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/user_prompt.h"
#include "engine/pipelines.h"
#include "engine/run_outputs.h"
#include "engine/shredding.h"
#include "screens/batch_report.h"
#include "screens/decryption_steps.h"
#include "store/program_state.h"

namespace orvekan {

class BatchQuestions;

class DecryptionBatch {
public:
    struct Request {
        std::vector<std::string> batch;  // empty: the file on the screen
        std::string input;               // the file on the screen and its output
        std::string output;
        bool deleteAfter = false;  // shred each input decrypted without fault, after asking
        DecryptionSetup setup;
    };
    // How the run ended: the status of its last file, 0 when it was decrypted without fault
    // (the screen is then cleared), otherwise non-zero.
    using Ended = std::function<void(int status)>;

    // A batch asks its per-file questions through `questions` when given, which may stop it.
    // `ended` runs once, when the run is over; the object may be destroyed after that call
    // has returned, not during it.
    DecryptionBatch(Request request, DecryptionState& state, DecryptionView& view, UserPrompt& prompt,
                    WorkRunner runner, BatchQuestions* questions, Ended ended);

    void Start();
    // What became of each file.
    const BatchReport& Report() const { return report_; }

private:
    const std::string& Path() const;
    // The batch's next file that is ready to decrypt, started; or the end of the run.
    void Next();
    void Decrypt(const std::string& output);
    void Decrypted(const DecryptionRun& run, const std::string& reason);
    // The file decrypted with `status`; its input is shredded next when asked.
    void Decrypted(int status);
    void Shredded(const ShredOutcome& outcome);
    void FileEnded(int status);
    // Records the file at hand's outcome; false when the run was stopped before or during it.
    bool Note(int status);
    void NotRunFrom(size_t first);
    void End();

    Request request_;
    DecryptionState& state_;
    DecryptionView& view_;
    BatchQuestions* questions_;
    // A batch's questions may stop it; its messages are recorded for the closing report too.
    RecordingPrompt prompt_;
    WorkRunner runner_;
    Ended ended_;
    BatchReport report_;
    // What the batch has written: a later container naming the same file never replaces it.
    RunOutputs made_;
    RunOutputs::Before before_;
    size_t index_ = 0;  // of the file at hand in the batch
    int status_ = -1;
    std::string reason_;  // the first line of the last error the file's run showed
};

}  // namespace orvekan
