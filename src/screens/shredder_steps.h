// The run of the data shredder, apart from its widgets: every listed file destroyed after its
// own question, the declined and failed ones kept.
#pragma once

#include <string>
#include <vector>

#include "common/user_prompt.h"
#include "screens/decryption_steps.h"

namespace orvekan {

class BatchQuestions;

struct ShredRun {
    // declined, not destroyed, or not reached when the run was stopped, in list order
    std::vector<std::string> kept;
    std::vector<std::string> destroyed;  // in list order
};

// Shreds `entries` in order, each after the question "ファイルを裁断します｡よろしいですか？",
// asked through `questions` (which may answer it for the rest, or stop the run: the files from
// the one at hand on are kept). A file that cannot be destroyed is reported through `prompt`
// and kept. An empty list is refused with its message.
ShredRun ShredListedFiles(const std::vector<std::string>& entries, UserPrompt& prompt,
                          BatchQuestions& questions, const WorkRunner& runner);

}  // namespace orvekan
