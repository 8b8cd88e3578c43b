#include "screens/shredder_steps.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "screens/batch_questions.h"
#include "screens/ui_seam.h"

namespace orvekan {
namespace {

// A system error in words, with the system's own text for what has no words here.
std::string ErrorText(int error, const std::string& otherwise) {
    switch (error) {
        case ENOENT:
            return "ファイルが見つかりません。";
        case EACCES:
        case EPERM:
            return "ファイルに書き込む権限がありません。";
        case ELOOP:
            return "シンボリックリンクは裁断しません。";
        case EISDIR:
            return "フォルダーは裁断できません。";
        case EROFS:
            return "読み取り専用の場所にあります。";
        case ETXTBSY:
            return "実行中のプログラムのファイルです。";
        case ENOSPC:
            return "ディスクの空き容量が足りません。";
        case EIO:
            return "ディスクの読み書きでエラーが発生しました。";
        default:
            return otherwise + (error != 0 ? " (" + std::string(std::strerror(error)) + ")" : std::string());
    }
}

std::string ShredReason(const ShredOutcome& outcome) {
    switch (outcome.failure) {
        case ShredFailure::kCannotOpen:
            return ErrorText(outcome.error, "ファイルを開けません。");
        case ShredFailure::kNotRegularFile:
            return "通常のファイルではありません。";
        case ShredFailure::kFolderForbids:
            return "フォルダーからファイルを削除する権限がありません。";
        case ShredFailure::kCannotOverwrite:
            return ErrorText(outcome.error, "ファイルを上書きできません。");
        case ShredFailure::kCannotRemove:
            return "上書きしましたが、ファイル名を削除できません。" +
                   (outcome.error != 0 ? " (" + std::string(std::strerror(outcome.error)) + ")" : std::string());
        case ShredFailure::kNone:
            break;
    }
    return {};
}

}  // namespace

PromptMessage CannotShredMessage(const std::string& path, const ShredOutcome& outcome) {
    std::string text = "ファイルを裁断できません｡\r\n'" + path + "'";
    const std::string reason = ShredReason(outcome);
    if (!reason.empty()) text += "\r\n" + reason;
    return PromptMessage{text, kCaptionError, PromptIcon::Question, PromptButtons::Ok};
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
    if (questions_.Stopped()) {
        Shredded(ShredOutcome{ShredResult::kDeclined});
        return;
    }
    auto outcome = std::make_shared<ShredOutcome>(ShredOutcome{ShredResult::kDeclined});
    const bool started = runner_(
        path,
        [path, outcome](const PipelineContext&, UserPrompt& asker) { *outcome = ShredFileWithReason(1, path, &asker); },
        [this, outcome] { Shredded(*outcome); });
    if (!started) Shredded(ShredOutcome{ShredResult::kDeclined});
}

void ShredListRun::Shredded(const ShredOutcome& outcome) {
    const std::string& path = entries_[index_];
    if (questions_.Stopped() && outcome.result == ShredResult::kDeclined) {
        run_.kept.insert(run_.kept.end(), entries_.begin() + static_cast<std::ptrdiff_t>(index_), entries_.end());
        ended_(run_);
        return;
    }
    if (outcome.result == ShredResult::kShredded) {
        run_.destroyed.push_back(path);
    } else if (outcome.result == ShredResult::kNameOnlyRemoved) {
        // The name is gone from the list like a destroyed file's, but the data is not.
        prompt_.Show(PromptMessage{NameOnlyRemovedMessage(path), kCaptionWarning, PromptIcon::Information,
                                   PromptButtons::Ok});
        run_.destroyed.push_back(path);
    } else {
        if (outcome.result == ShredResult::kFailed) prompt_.Show(CannotShredMessage(path, outcome));
        run_.kept.push_back(path);
    }
    ++index_;
    Next();
}

}  // namespace orvekan
