// The decisions of the launcher and the settings dialogs, apart from any widget: which message
// comes first, what a press changes. The windows call these and show the result.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/user_prompt.h"
#include "store/program_state.h"

namespace orvekan {

// ---- Public password calculation (TOrvekPass) ----

constexpr int kMaxCalcAttempts = 5;

struct CalcOutcome {
    enum class Kind {
        Calculated,  // `publicPassword` holds the result
        Refused,     // show `message`; the result field is cleared
        Close,       // show `message`, then close the dialog (Cancel)
    };
    Kind kind;
    std::optional<PromptMessage> message;
    std::string publicPassword;
};

// One press of "算  出": counts the press in `calcAttempts` and decides.
CalcOutcome CalculatePress(int& calcAttempts, const std::string& privatePassword);

// OK: the message to show, or nullopt when `publicText` may become `OwnPublicPassword`.
std::optional<PromptMessage> ConfirmPublicPassword(const std::string& privateText,
                                                   const std::string& publicText,
                                                   const std::string& lastCalculated);

// ---- Signing (Torveksign) ----

constexpr int kMaxSignAttempts = 5;

struct SignOutcome {
    enum class Kind {
        Signed,   // `SignatureValue` is set; close the dialog
        Refused,  // show `message`, focus the private password
        Close,    // show `message`, clear the private password and close the dialog
    };
    Kind kind;
    std::optional<PromptMessage> message;
};

// One press of "署名": counts it in `signing.signAttempts`, checks the private password against
// the public one and on success sets `SignatureValue`, and when the public password was edited
// remembers it in the settings.
SignOutcome SignPress(SigningState& signing, Settings& settings,
                      const std::string& privatePassword, const std::string& publicPassword,
                      bool signPassEdited);

// ---- Directory settings (Torveksetd) ----

// OK: takes the three fields when any differs from the configured directories; true when
// something changed (then `SettingsDirty` is set and the directories in use follow).
bool ApplyDirectorySettings(Settings& settings, const std::string& encryptField,
                            const std::string& decryptField, const std::string& mailField);

// Why one of the three fields cannot be kept in the settings file (a character the file's code
// page cannot hold, a line end), or nullopt.
std::optional<PromptMessage> CheckDirectoryFields(const std::string& encryptField,
                                                  const std::string& decryptField,
                                                  const std::string& mailField);

// ---- Launcher ----

enum class StartupScreen { None, Decryption, Encryption };

// Which screen a file named on the command line opens.
StartupScreen ClassifyStartupFile(const std::string& path);

// Whether the running launcher takes a file that a second start of the program hands over: only
// in a normal run (settings loaded, launcher not closing) and while no modal dialog waits for
// an answer, whose work a newly opened screen would cut across.
bool TakesHandedFile(const StartupState& startup, bool launcherClosed, bool modalOpen);

// The messages the start-up and the end of a run show.
PromptMessage CannotOpenSettingsMessage(PromptIcon icon);
PromptMessage RestartMessage();
PromptMessage SettingsRecreatedMessage();

}  // namespace orvekan

namespace orvekan {

class InstanceLock;
class UiSeam;

enum class ClaimOutcome {
    Run,         // the lock is ours: the program runs
    HandedOver,  // the running program took this start's file: end quietly
    Refused,     // the person was told why this start ends
};

// Takes the one-instance lock of the data folder for the run. When another instance holds it,
// `handOver` (when given) offers this start's file to it; when nobody takes it, or the lock
// cannot be taken at all, the person is told through `seam`. Any outcome but Run means the run
// must end before any window is made, so that nothing in the data folder is touched.
ClaimOutcome ClaimSingleInstance(UiSeam& seam, InstanceLock& lock, const std::string& programDir,
                                 const std::function<bool()>& handOver = {});

}  // namespace orvekan
