// The run of the data shredder, apart from its widgets: every listed file destroyed after its
// own question, the declined and failed ones kept.
#pragma once

#include <string>
#include <vector>

#include "common/user_prompt.h"
#include "screens/decryption_steps.h"

namespace orvekan {

struct ShredRun {
    std::vector<std::string> kept;       // declined or not destroyed, in list order
    std::vector<std::string> destroyed;  // in list order
};

// Shreds `entries` in order, each after the question "ファイルを裁断します｡よろしいですか？";
// a file that cannot be destroyed is reported and kept. An empty list is refused with its
// message.
ShredRun ShredListedFiles(const std::vector<std::string>& entries, UserPrompt& prompt,
                          const WorkRunner& runner);

}  // namespace orvekan
