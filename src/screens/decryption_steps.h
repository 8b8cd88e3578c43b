// The decisions of the decryption screen, apart from its widgets: preparing a container (probe,
// signed-document notice, archiver rule, output name) and the single and batch runs with their
// messages. The window implements `DecryptionView` and calls these.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/user_prompt.h"
#include "engine/pipelines.h"
#include "screens/batch_report.h"
#include "engine/run_outputs.h"
#include "store/program_state.h"

namespace orvekan {

// When a message shows decides some icons: a file just opened or handed over, or a run.
enum class DecryptMoment { Opening, Running };

// What the screen shows of a probed container.
struct ContainerView {
    std::string title;       // Edit3
    std::string fromName;    // Edit5
    std::string toName;      // Edit6
    std::string signerKey;   // Edit7
    std::string signerName;  // Edit9
};

// The screen as the steps see it: its display fields and the password.
class DecryptionView {
public:
    virtual ~DecryptionView() = default;
    virtual void ShowInput(const std::string& path) = 0;   // Edit1
    virtual void ShowOutput(const std::string& path) = 0;  // Edit2
    virtual void ShowContainer(const ContainerView& view) = 0;
    // Empties Edit1, Edit2, Edit3, Edit5, Edit6, Edit7 and Edit9.
    virtual void ClearScreen() = 0;
    virtual std::string Password() const = 0;  // Edit4
    virtual void ClearPassword() = 0;
    // The passphrase of the age file `path`, asked of the person; nullopt when declined.
    virtual std::optional<std::string> AgePassphrase(const std::string& /*path*/) { return std::nullopt; }
};

// Runs one piece of pipeline work on the file `path`; false when it could not be started (a
// run is already under way). The window runs it off its thread behind the progress dialog,
// handing it a prompt that asks on the window thread; plain callers run it in place.
using PipelineWork = std::function<void(const PipelineContext& context, UserPrompt& prompt)>;
using WorkRunner = std::function<bool(const std::string& path, const PipelineWork& work)>;

// Runs the work at once on the calling thread, with `prompt`.
WorkRunner RunInPlace(std::string programDir, UserPrompt& prompt);

// What a decryption step needs besides the screen.
struct DecryptionSetup {
    std::string homeDir;      // where the address book lives
    std::string outputDir;    // `DecryptDir`, with a trailing "/"
    bool archiverAvailable = true;
    // The run's stop flag: a batch takes no further file once it is set.
    const std::atomic<bool>* cancel = nullptr;
    std::string ownPublicPassword;  // tells a container addressed to somebody else
};

// Probes the first of `inputPaths`, shows its header, settles the output name, which may be
// none of `inputPaths` (the file itself, and in a batch the files still to come) and none of
// the outputs in `made` (written earlier in the same batch). Returns the output path shown in
// `Edit2` when the container is ready to run; empty after the message of the refusal (or none,
// when the user declined the output name), with the screen cleared.
std::string PrepareContainer(std::span<const std::string> inputPaths, const DecryptionSetup& setup,
                             DecryptionState& state, DecryptionView& view, DecryptMoment moment,
                             UserPrompt& prompt, const RunOutputs* made = nullptr);

// The output path for the probed container's original name in `directory`, settled with the
// user (hidden name, overwrite, numbered name); sets `RenameOnExtract`. Empty when declined, or
// after the message when it would be one of `inputPaths` (the first is the container itself).
// An output in `made` is never overwritten: a numbered name is taken and the user told.
std::string SettleOutput(std::span<const std::string> inputPaths, const std::string& directory,
                         ContainerSummary& summary, UserPrompt& prompt,
                         const RunOutputs* made = nullptr);

class BatchQuestions;

// The run button: a batch over `batch` when it holds paths, else the file on the screen
// (`input`, `output`). `deleteAfter` shreds each input decrypted without fault, after asking.
// A batch asks its per-file questions through `questions` when given, which may stop it (see
// BatchQuestions::Done for the files reached). Returns the status of the last file: 0 when it
// was decrypted without fault (the screen is then cleared), otherwise non-zero. `report`, when
// given, learns what became of each file.
int RunDecryptionScreen(const std::vector<std::string>& batch, const std::string& input,
                        const std::string& output, bool deleteAfter, const DecryptionSetup& setup,
                        DecryptionState& state, DecryptionView& view, UserPrompt& prompt,
                        const WorkRunner& runner, BatchQuestions* questions = nullptr,
                        BatchReport* report = nullptr);

// The messages of the screen that name the input file.
PromptMessage ProbeRefusalMessage(ProbeStatus status, const std::string& path, DecryptMoment moment);

}  // namespace orvekan
