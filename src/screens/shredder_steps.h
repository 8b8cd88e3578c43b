// The run of the data shredder, apart from its widgets: every listed file destroyed after its
// own question, the declined and failed ones kept. Each file is destroyed through a WorkRunner,
// which starts the work and comes back when it has ended, so the window never waits for a file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/user_prompt.h"
#include "engine/shredding.h"
#include "screens/batch_report.h"
#include "screens/decryption_steps.h"

namespace orvekan {

class BatchQuestions;

struct ShredRun {
    // declined, not destroyed, or not reached when the run was stopped, in list order
    std::vector<std::string> kept;
    std::vector<std::string> destroyed;  // in list order
    // Every file of the list: destroyed (or its name removed), failed with its reason, or
    // declined or left by a stop.
    BatchReport report;
};

// The closing message of a run, or nullopt: a run over more than one file tells what became of
// each when a file failed or the run was stopped; otherwise the questions and the messages of
// the files have said it all.
std::optional<PromptMessage> ShredRunSummary(const ShredRun& run);

// Shreds `entries` in order, each after the question "ファイルを裁断します｡よろしいですか？",
// asked through `questions` (which may answer it for the rest, or stop the run: the files from
// the one at hand on are kept). A file that cannot be destroyed is reported through `prompt`
// with its reason and kept. An empty list is refused with its message. The run's report tells
// what became of every file (see ShredRunSummary).
class ShredListRun {
public:
    // `ended` runs once, when the run is over; the object may be destroyed after that call has
    // returned, not during it.
    using Ended = std::function<void(const ShredRun& run)>;
    ShredListRun(std::vector<std::string> entries, UserPrompt& prompt, BatchQuestions& questions,
                 WorkRunner runner, Ended ended);
    void Start();

private:
    void Next();
    void Shredded(const ShredOutcome& outcome);

    const std::vector<std::string> entries_;
    UserPrompt& prompt_;
    BatchQuestions& questions_;
    WorkRunner runner_;
    Ended ended_;
    ShredRun run_;
    size_t index_ = 0;
};

// "ファイルを裁断できません｡" with the file and the reason.
PromptMessage CannotShredMessage(const std::string& path, const ShredOutcome& outcome);

}  // namespace orvekan
