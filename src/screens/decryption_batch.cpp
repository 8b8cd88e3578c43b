/*
 * Drives one decryption request, either a single file or a batch, between the window's thread and
 * the worker jobs. Start checks the private password once, then either decrypts the single input
 * or calls Next. Next walks the batch from `index_`, prepares each output and starts Decrypt. Each
 * job reports back on the window's thread through Decrypted, then Shredded if the input is to be
 * deleted, then FileEnded, which notes the outcome and calls Next for the following file. End
 * hands `status_` to the `ended` callback, so control moves forward by callbacks, never by waiting
 * on a job.
 */
#include "screens/decryption_batch.h"

#include <memory>
#include <utility>

#include "engine/output_settling.h"
#include "engine/password.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "screens/age_decryption_steps.h"
#include "screens/batch_questions.h"
#include "screens/decryption_messages.h"
#include "screens/shred_reasons.h"
#include "screens/ui_seam.h"

namespace orvekan {
namespace {

void Error(UserPrompt& prompt, const std::string& text, PromptIcon icon) {
    prompt.Show(PromptMessage{text, kCaptionError, icon, PromptButtons::Ok});
}

// `literal` ends with an opening quote; the path and the closing quote follow it.
PromptMessage NamedError(const std::string& literal, const std::string& path) {
    return PromptMessage{literal + path + "'", kCaptionError, PromptIcon::Exclamation, PromptButtons::Ok};
}

// What a decryption job hands back to the window's thread.
struct DecryptionJobResult {
    DecryptionRun run;
    int passwordFailures = 0;
    std::string reason;
};

}  // namespace

// With a BatchQuestions given, every message goes through it, so questions get its batch buttons;
// otherwise `prompt` is used directly.
DecryptionBatch::DecryptionBatch(Request request, DecryptionState& state, DecryptionView& view,
                                 UserPrompt& prompt, WorkRunner runner, BatchQuestions* questions, Ended ended)
    : request_(std::move(request)),
      state_(state),
      view_(view),
      questions_(questions),
      prompt_(questions != nullptr ? static_cast<UserPrompt&>(*questions) : prompt),
      runner_(std::move(runner)),
      ended_(std::move(ended)) {}

const std::string& DecryptionBatch::Path() const {
    // With no batch, the single input; otherwise the batch file at `index_`.
    return request_.batch.empty() ? request_.input : request_.batch[index_];
}

void DecryptionBatch::Start() {
    // Age files open with the person's identity or a passphrase: a run of them alone asks for
    // no private password.
    const PasswordProblem passwordProblem = RunNeedsPrivatePassword(request_.batch, request_.input)
                                                ? PrivatePassword::FromTyped(view_.Password()).problem()
                                                : PasswordProblem::kNone;
    // A missing or malformed private password ends the request before any file is touched.
    switch (passwordProblem) {
        case PasswordProblem::kNone:
            break;
        case PasswordProblem::kEmpty:
            Error(prompt_, "パスワードを入力してください。", PromptIcon::Question);
            End();
            return;
        case PasswordProblem::kTooShort:
        case PasswordProblem::kTooLong:
        case PasswordProblem::kNotCp932:
            Error(prompt_, "パスワードは８桁を入力してください。", PromptIcon::Question);
            End();
            return;
    }
    if (!request_.batch.empty()) {
        Next();
        return;
    }
    const std::string& input = request_.input;
    if (input.empty()) {
        Error(prompt_, "入力ファイルの指定がありません！", PromptIcon::Question);
    } else if (SameFile(input, request_.output)) {
        prompt_.Show(NamedError("入出力のファイルが同じです。復号化できません。\r\n'", input));
        view_.ShowOutput("");
    } else {
        Decrypt(request_.output);
        return;
    }
    End();
}

void DecryptionBatch::Next() {
    const std::vector<std::string>& batch = request_.batch;
    // The loop moves on only past files that end at once, with no path or no prepared output. A
    // file that starts a job returns here, and FileEnded resumes at `index_` + 1.
    for (; index_ < batch.size(); ++index_) {
        const std::string& path = batch[index_];
        const std::atomic<bool>* cancel = request_.setup.cancel;
        // The cancel flag is checked before each file; once it is set, this file and every later
        // one are reported as not run.
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            NotRunFrom(index_);
            break;
        }
        if (questions_) questions_->StartFile(index_ + 1, batch.size());
        // Resets the per-file state; TakeReason throws away any reason left over from the previous
        // file.
        status_ = -1;
        reason_.clear();
        prompt_.TakeReason();
        view_.ShowInput(path);
        if (path.empty()) {
            Error(prompt_, "入力ファイルの指定がありません！", PromptIcon::Question);
            Note(status_);
            continue;
        }
        // The output may be none of the batch's files: a later one would be lost unread.
        std::vector<std::string> inputs{path};
        // `inputs` holds this file and every later one, so PrepareContainer can refuse an output
        // that would overwrite one of them.
        inputs.insert(inputs.end(), batch.begin() + static_cast<std::ptrdiff_t>(index_) + 1, batch.end());
        const std::string prepared =
            PrepareContainer(inputs, request_.setup, state_, view_, DecryptMoment::Running, prompt_, &made_);
        if (questions_ && questions_->Stopped()) {  // "中止": this file and the rest stay
            NotRunFrom(index_);
            break;
        }
        if (prepared.empty()) {
            Note(status_);
            continue;
        }
        // A snapshot of the output taken before the run; RecordIfMade compares against it once the
        // file ends.
        before_ = RunOutputs::Look(prepared);
        Decrypt(prepared);
        return;
    }
    End();
}

void DecryptionBatch::Decrypt(const std::string& output) {
    const std::string input = Path();
    // Age files take their own path. Their status and reason come back through the callback into
    // Decrypted(int).
    if (IsAgeFile(input)) {
        RunAgeDecryption(input, output, view_, prompt_, runner_, [this](int status, const std::string& reason) {
            reason_ = reason;
            Decrypted(status);
        });
        return;
    }
    // A field emptied by a wrong password in a batch fails the check like any wrong password.
    const std::string password = PrivatePassword::FromTyped(view_.Password()).bytes();
    // The job works on copies: the window's thread goes on meanwhile.
    const ContainerSummary summary = state_.containerSummary;
    const int failures = state_.passwordFailures;
    const std::string& recipient = summary.header.toPublicPassword;
    const std::string& own = request_.setup.ownPublicPassword;
    // The container's recipient is passed to the message only when the own public password is
    // known and differs from it; otherwise it is empty.
    const std::string elsewhere = !own.empty() && recipient != own ? recipient : std::string();
    // The shared result outlives this call. The job fills it on the worker, and the done callback
    // reads it on the window's thread.
    auto result = std::make_shared<DecryptionJobResult>();
    const bool started = runner_(
        input,
        [=](const PipelineContext& context, UserPrompt& asker) {
            RecordingPrompt recorded(asker);
            // The failure count goes into the job as a copy. RunDecryption may change it, and the
            // done callback writes it back to `state_`.
            result->passwordFailures = failures;
            result->run = RunDecryption(context, summary, result->passwordFailures, input, output, password);
            if (const auto message = DecryptionRunMessage(result->run, input, output, elsewhere)) {
                recorded.Show(*message);
            }
            // Keeps the first line of whatever error or warning the job showed, as this file's
            // failure reason.
            result->reason = recorded.TakeReason();
        },
        [this, result] {
            state_.passwordFailures = result->passwordFailures;
            Decrypted(result->run, result->reason);
        });
    // Only one run at a time: the screen never starts a second one.
    if (!started) FileEnded(-1);
}

void DecryptionBatch::Decrypted(const DecryptionRun& run, const std::string& reason) {
    reason_ = reason;
    // A rejected password clears the field and ends the file with status 1. When RunDecryption
    // also asks for the screen to be cleared, the person is told why.
    if (run.passwordRejected) {
        view_.ClearPassword();
        if (run.clearScreen) {
            view_.ClearScreen();
            // The screen empties itself: say why, or the file seems to have vanished.
            prompt_.Show(PromptMessage{
                "パスワードを5回続けて間違えたため、画面をクリアしました。\r\n'" + Path() +
                    "'\r\nもう一度ファイルを開いてからパスワードを入力してください。",
                kCaptionWarning, PromptIcon::Exclamation, PromptButtons::Ok});
        }
        FileEnded(1);
        return;
    }
    // A run with a missing path ends the file with status -1, without going through the decrypt
    // status.
    if (run.status == RunStatus::kMissingPath) {
        FileEnded(-1);
        return;
    }
    Decrypted(static_cast<int>(run.decryptStatus));
}

void DecryptionBatch::Decrypted(int status) {
    // Status 2 leaves the output in place, but the container is the only sound copy: keep it.
    if (status != 0 || !request_.deleteAfter) {
        FileEnded(status);
        return;
    }
    // Shreds the decrypted container when the person agrees.
    const std::string input = Path();
    auto result = std::make_shared<ShredOutcome>(ShredOutcome{ShredResult::kDeclined});
    const bool started = runner_(
        input,
        [input, result](const PipelineContext&, UserPrompt& asker) { *result = ShredFileWithReason(1, input, &asker); },
        [this, result] { Shredded(*result); });
    // If the shredding job cannot start, the file still ends with its decryption status.
    if (!started) FileEnded(status);
}

void DecryptionBatch::Shredded(const ShredOutcome& outcome) {
    // A container that stays although the person asked for its deletion is reported with the
    // reason, so nobody believes it gone.
    const std::string& input = Path();
    if (outcome.result == ShredResult::kFailed) {
        const std::string reason = ShredFailureReason(outcome);
        prompt_.Show(PromptMessage{"ファイルを裁断できません｡\r\n'" + input + "'" + (reason.empty() ? "" : "\r\n" + reason),
                                   kCaptionError, PromptIcon::Exclamation, PromptButtons::Ok});
    } else if (outcome.result == ShredResult::kNameOnlyRemoved) {
        prompt_.Show(PromptMessage{NameOnlyRemovedMessage(input), kCaptionWarning, PromptIcon::Information,
                                   PromptButtons::Ok});
    }
    // The decryption succeeded, so the file ends with 0 whatever the shredding did; a failure
    // shows up only in the message above.
    FileEnded(0);
}

void DecryptionBatch::FileEnded(int status) {
    status_ = status;
    // A single file is noted and the request ends; the batch bookkeeping below does not apply.
    if (request_.batch.empty()) {
        Note(status);
        End();
        return;
    }
    // Records this file's output as made by the run, checked against the snapshot taken in Next.
    made_.RecordIfMade(before_);
    if (questions_) questions_->FileDone();
    // Note returns false only for a cancelled file; then every later file is reported as not run.
    if (!Note(status)) {
        NotRunFrom(index_ + 1);
        End();
        return;
    }
    if (questions_ && questions_->Stopped()) {
        NotRunFrom(index_ + 1);
        report_.SetStopped();
        End();
        return;
    }
    ++index_;
    Next();
}

bool DecryptionBatch::Note(int status) {
    const std::string& path = Path();
    // A cancelled file counts as not run, not as failed, and marks the report as stopped.
    if (status == static_cast<int>(DecryptStatus::kCancelled)) {
        report_.NotRun(path);
        report_.SetStopped();
        return false;
    }
    if (status == 0) {
        report_.Done(path);
    } else {
        const std::string told = prompt_.TakeReason();
        // A reason handed back by the job or the age path wins over what the prompt recorded.
        report_.Failed(path, !reason_.empty() ? reason_ : told);
    }
    return true;
}

void DecryptionBatch::NotRunFrom(size_t first) {
    const std::vector<std::string>& batch = request_.batch;
    for (size_t j = first; j < batch.size(); ++j) report_.NotRun(batch[j]);
    // The report is marked as stopped only when some files actually remained.
    if (first < batch.size()) report_.SetStopped();
}

void DecryptionBatch::End() {
    // The screen is cleared only when the last file handled ended with status 0.
    if (status_ == 0) view_.ClearScreen();
    if (ended_) ended_(status_);
}

}  // namespace orvekan
