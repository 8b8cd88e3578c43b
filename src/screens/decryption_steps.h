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

// Starts one piece of pipeline work on the file `path` and returns; `then` runs on the calling
// thread once the work has ended. False, and nothing started, when a run is already under way.
// The window runs the work off its thread behind the progress dialog, handing it a prompt that
// asks on the window's thread.
using PipelineWork = std::function<void(const PipelineContext& context, UserPrompt& prompt)>;
using WorkRunner =
    std::function<bool(const std::string& path, PipelineWork work, std::function<void()> then)>;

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

// The messages of the screen that name the input file.
PromptMessage ProbeRefusalMessage(ProbeStatus status, const std::string& path, DecryptMoment moment);

}  // namespace orvekan
