// The age side of the encryption screen apart from its widgets: the output name, the checks of a
// run in their order, the job that encrypts one file and the messages its outcome turns into.
//
// An age file carries no title, sender, signer or compression: only the bytes of the file, for
// the recipients it names. The output keeps the input's whole name and adds ".age", so that the
// receiver gets the original name back by taking ".age" away (as age users expect).
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "common/user_prompt.h"
#include "engine/age_file.h"
#include "engine/age_status.h"
#include "engine/shredding.h"
#include "screens/pipeline_runner.h"

namespace orvekan {

class AgeRecipientBook;

// "NAME.EXT.age" for the input "/folder/NAME.EXT": the output's file name, without a folder.
std::string AgeOutputName(const std::string& input);

// What the screen hands to one age run of one file.
struct AgeScreenRun {
    std::string input;
    std::string binaryOutput;   // the binary age file; empty when not wanted
    std::string textOutput;     // the armoured age file; empty when not wanted
    std::string recipientName;  // looked up in the age address book unless `withPassphrase`
    bool withPassphrase = false;
    bool deleteInput = false;
};

// The first check the run fails, as the message to show; otherwise nullopt and `encryption`
// holds the recipient (not yet a passphrase: it is asked only once the checks passed). In this
// order: no input, no output, two outputs (an age run writes one file), an input that is an age
// file already, no recipient name, a name without an age recipient in `book`.
std::optional<PromptMessage> CheckAgeRun(const AgeScreenRun& run, const AgeRecipientBook& book,
                                         AgeEncryption& encryption);

// How the job of one file ended.
struct AgeJobOutcome {
    AgeStatus status = AgeStatus::kCannotOpen;
    // meaningful only after kOk with deletion asked; a failure carries its reason
    ShredOutcome shred{ShredResult::kShredded};
};

// The job for the screen's runner: encrypts `input` into `output`, then, only after the output
// is committed, shreds the input when `deleteInput` is set. `cancel` is the runner's stop flag.
PipelineRunner::Job AgeEncryptionJob(std::string programDir, std::string input, std::string output,
                                     AgeEncryption encryption, bool deleteInput,
                                     const std::atomic<bool>* cancel, AgeJobOutcome& outcome);

// What the person is told after the job: nothing after a plain success; the failure, or the
// input that stayed although it was to be shredded.
std::vector<PromptMessage> AgeOutcomeMessages(const AgeJobOutcome& outcome,
                                              const std::string& input, const std::string& output);

}  // namespace orvekan
