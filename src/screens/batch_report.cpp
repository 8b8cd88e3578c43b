/*
 * Collects the outcome of each file of a run and turns them into one closing message: the counts
 * first, then one section per outcome. RecordingPrompt sits between a run and its prompt, passes
 * every message on and keeps the first line of the last error or warning notice, so a failure can
 * be named. WithoutTaken works out what a batch list keeps after a run.
 */
#include "screens/batch_report.h"

#include <algorithm>

#include "screens/ui_seam.h"

namespace orvekan {
namespace {

std::string FirstLine(const std::string& text) {
    // Either CR or LF ends the first line; "失敗\r\nx" gives "失敗".
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

int BatchReport::Count(Outcome outcome) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [outcome](const Entry& e) { return e.outcome == outcome; }));
}

PromptMessage BatchReport::Summary(const std::string& work) const {
    const int done = Count(Outcome::kDone);
    const int failed = Count(Outcome::kFailed);
    const int notRun = Count(Outcome::kNotRun);
    std::string text = work + (stopped_ ? "を中止しました。" : "が終わりました。");
    text += "\r\n完了 " + std::to_string(done) + " 件、失敗 " + std::to_string(failed) +
            " 件、未処理 " + std::to_string(notRun) + " 件";
    auto section = [&](Outcome outcome, const char* heading) {
        bool first = true;
        for (const Entry& e : entries_) {
            if (e.outcome != outcome) continue;
            // A heading is written only before the first entry of its outcome, so an outcome with
            // no entries leaves no section.
            if (first) text += std::string("\r\n\r\n") + heading;
            first = false;
            text += "\r\n'" + e.path + "'";
            if (!e.reason.empty()) text += "  " + e.reason;
        }
    };
    section(Outcome::kDone, "完了:");
    section(Outcome::kFailed, "失敗:");
    section(Outcome::kNotRun, "未処理 (入力ファイルはそのままです):");
    // The icon is an exclamation when any file failed or the run was stopped. The caption turns to
    // a warning only for failures.
    const PromptIcon icon =
        failed > 0 ? PromptIcon::Exclamation : (stopped_ ? PromptIcon::Exclamation : PromptIcon::Information);
    return PromptMessage{text, failed > 0 ? kCaptionWarning : kCaptionConfirm, icon, PromptButtons::Ok};
}

std::vector<std::string> WithoutTaken(const std::vector<std::string>& now,
                                      const std::vector<std::string>& taken) {
    std::vector<std::string> rest = now;
    // One occurrence is removed for each taken path: now {a,b,a} less taken {a} gives {b,a}, so a
    // file added again during the run stays.
    for (const std::string& path : taken) {
        const auto found = std::find(rest.begin(), rest.end(), path);
        if (found != rest.end()) rest.erase(found);
    }
    return rest;
}

PromptMessage RunGoingOnMessage() {
    return PromptMessage{"処理を実行中です。終わるまでお待ちください。", kCaptionConfirm,
                         PromptIcon::Information, PromptButtons::Ok};
}

PromptAnswer RecordingPrompt::Show(const PromptMessage& message) {
    // Only OK-only messages captioned as an error or a warning set the reason. Questions and
    // information pass through and leave `reason_` as it was.
    const bool notice = message.buttons == PromptButtons::Ok &&
                        (message.caption == kCaptionError || message.caption == kCaptionWarning);
    if (notice) reason_ = FirstLine(message.text);
    return inner_.Show(message);
}

std::string RecordingPrompt::TakeReason() {
    // Clearing after the move leaves `reason_` empty whatever the move left behind.
    std::string reason = std::move(reason_);
    reason_.clear();
    return reason;
}

}  // namespace orvekan
