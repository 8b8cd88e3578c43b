#include "screens/shredder_steps.h"

#include "engine/shredding.h"
#include "screens/ui_seam.h"

namespace orvekan {

ShredRun ShredListedFiles(const std::vector<std::string>& entries, UserPrompt& prompt,
                          const WorkRunner& runner) {
    ShredRun run;
    if (entries.empty()) {
        prompt.Show(PromptMessage{"ファイルを選択してください｡", kCaptionError, PromptIcon::Question,
                                  PromptButtons::Ok});
        return run;
    }
    for (const std::string& path : entries) {
        ShredResult result = ShredResult::kDeclined;
        runner(path, [&](const PipelineContext&, UserPrompt& asker) { result = ShredFile(1, path, &asker); });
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
