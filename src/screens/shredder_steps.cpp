#include "screens/shredder_steps.h"

#include "engine/shredding.h"
#include "messages/prompted_settling.h"
#include "messages/run_messages.h"
#include "screens/batch_questions.h"
#include "screens/ui_seam.h"

namespace orvekan {

ShredRun ShredListedFiles(const std::vector<std::string>& entries, UserPrompt& prompt,
                          BatchQuestions& questions, const WorkRunner& runner) {
    ShredRun run;
    if (entries.empty()) {
        prompt.Show(PromptMessage{"ファイルを選択してください｡", kCaptionError, PromptIcon::Question,
                                  PromptButtons::Ok});
        return run;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& path = entries[i];
        questions.StartFile(i + 1, entries.size());
        ShredResult result = ShredResult::kDeclined;
        if (!questions.Stopped()) {
            runner(path, [&](const PipelineContext&, UserPrompt&) { result = ShredFile(1, path, &questions); });
        }
        if (questions.Stopped() && result == ShredResult::kDeclined) {
            run.kept.insert(run.kept.end(), entries.begin() + static_cast<std::ptrdiff_t>(i), entries.end());
            break;
        }
        if (result == ShredResult::kShredded) {
            run.destroyed.push_back(path);
            continue;
        }
        if (result == ShredResult::kNameOnlyRemoved) {
            // The name is gone from the list like a destroyed file's, but the data is not.
            prompt.Show(PromptMessage{NameOnlyRemovedMessage(path), kCaptionWarning, PromptIcon::Information,
                                      PromptButtons::Ok});
            run.destroyed.push_back(path);
            continue;
        }
        if (result == ShredResult::kFailed) {
            prompt.Show(PromptMessage{"ファイルを裁断できません｡", kCaptionError, PromptIcon::Question,
                                      PromptButtons::Ok});
        }
        run.kept.push_back(path);
    }
    return run;
}

}  // namespace orvekan
