/*
 * Drives the shredder run one file at a time. Start refuses an empty list; otherwise Next asks the
 * BatchQuestions about the file at index_ and hands the shredding to the WorkRunner, and the run
 * resumes in Shredded, which records the outcome in run_ and calls Next again. The chain calls
 * ended_ when index_ passes the end of the list, or when a stop leaves the rest of the files kept.
 * CannotShredMessage and ShredRunSummary build the messages around the run.
 */
#include "screens/shredder_steps.h"

#include <memory>
#include <utility>

#include "engine/shredding.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "screens/batch_questions.h"
#include "screens/shred_reasons.h"
#include "screens/ui_seam.h"

namespace orvekan {

PromptMessage CannotShredMessage(const std::string& path, const ShredOutcome& outcome) {
    std::string text = "ファイルを裁断できません｡\r\n'" + path + "'";
    const std::string reason = ShredFailureReason(outcome);
    if (!reason.empty()) text += "\r\n" + reason;
    return PromptMessage{text, kCaptionError, PromptIcon::Question, PromptButtons::Ok};
}

std::optional<PromptMessage> ShredRunSummary(const ShredRun& run) {
    const BatchReport& report = run.report;
    // A one-file run gives no summary even when it failed, because Shredded has already shown
    // CannotShredMessage for it.
    if (report.Entries().size() < 2) return std::nullopt;
    // With two or more files, a summary appears only when at least one file failed or the run was
    // stopped; five files all shredded give nullopt.
    if (report.Count(BatchReport::Outcome::kFailed) == 0 && !report.Stopped()) return std::nullopt;
    return report.Summary("裁断");
}

ShredListRun::ShredListRun(std::vector<std::string> entries, UserPrompt& prompt, BatchQuestions& questions,
                           WorkRunner runner, Ended ended)
    : entries_(std::move(entries)),
      prompt_(prompt),
      questions_(questions),
      runner_(std::move(runner)),
      ended_(std::move(ended)) {}

void ShredListRun::Start() {
    if (entries_.empty()) {
        prompt_.Show(PromptMessage{"ファイルを選択してください｡", kCaptionError, PromptIcon::Question,
                                   PromptButtons::Ok});
        ended_(run_);
        return;
    }
    Next();
}

void ShredListRun::Next() {
    if (index_ >= entries_.size()) {
        ended_(run_);
        return;
    }
    const std::string path = entries_[index_];
    questions_.StartFile(index_ + 1, entries_.size());
    // When the questions report a stop at this point, the file is passed on as declined, which
    // Shredded turns into the end of the run with this file and every later one kept.
    if (questions_.Stopped()) {
        Shredded(ShredOutcome{ShredResult::kDeclined});
        return;
    }
    // The outcome is shared between the work and its completion callback. It starts as declined,
    // so work that never writes it reads as a file not run.
    auto outcome = std::make_shared<ShredOutcome>(ShredOutcome{ShredResult::kDeclined});
    const bool started = runner_(
        path,
        [path, outcome](const PipelineContext&, UserPrompt& asker) { *outcome = ShredFileWithReason(1, path, &asker); },
        [this, outcome] { Shredded(*outcome); });
    // A runner that does not start the work counts the file as declined, so the chain still moves
    // on.
    if (!started) Shredded(ShredOutcome{ShredResult::kDeclined});
}

void ShredListRun::Shredded(const ShredOutcome& outcome) {
    const std::string& path = entries_[index_];
    // A decline after a stop ends the run. With index 2 of 5 files, files 2 to 4 go to kept and
    // are reported as not run.
    if (questions_.Stopped() && outcome.result == ShredResult::kDeclined) {
        run_.kept.insert(run_.kept.end(), entries_.begin() + static_cast<std::ptrdiff_t>(index_), entries_.end());
        for (size_t j = index_; j < entries_.size(); ++j) run_.report.NotRun(entries_[j]);
        run_.report.SetStopped();
        ended_(run_);
        return;
    }
    if (outcome.result == ShredResult::kShredded) {
        run_.destroyed.push_back(path);
        run_.report.Done(path);
    } else if (outcome.result == ShredResult::kNameOnlyRemoved) {
        // The name is gone from the list like a destroyed file's, but the data is not.
        prompt_.Show(PromptMessage{NameOnlyRemovedMessage(path), kCaptionWarning, PromptIcon::Information,
                                   PromptButtons::Ok});
        run_.destroyed.push_back(path);
        run_.report.Done(path);
    } else if (outcome.result == ShredResult::kFailed) {
        prompt_.Show(CannotShredMessage(path, outcome));
        run_.kept.push_back(path);
        const std::string reason = ShredFailureReason(outcome);
        run_.report.Failed(path, reason.empty() ? "ファイルを裁断できません｡" : reason);
    } else {
        run_.kept.push_back(path);
        run_.report.NotRun(path);
    }
    // Advancing only after the outcome is recorded keeps `path` above pointing at this file; the
    // next Next call then asks about the following file or ends the run.
    ++index_;
    Next();
}

}  // namespace orvekan
