// The values that windows hand to one another, gathered in one place.
//
// The desktop program has a single user-interface thread and every window lives for the whole
// run, so these are plain program-wide values. They are not scattered through the windows: each
// group below belongs to one subsystem (named at the group) and everything is reached through
// `State()`. Tests call `ResetProgramState()` to start from the values of a fresh process.
#pragma once

#include <string>
#include <string_view>

#include "engine/container_summary.h"
#include "store/settings_values.h"

namespace orvekan {

// Start-up: set by `InitPaths`, `CompleteFirstStart` and the launcher.
struct StartupState {
    std::string programDir;         // `ProgramDir`, ends in "/"
    std::string settingsPath;       // `SettingsPath`
    std::string_view identText;     // `IdentText`, the container format's own constant
    std::string ownPublicPassword;  // `OwnPublicPassword`, empty when none is stored
    int setupPending = 0;           // `SetupPending`: first start, run the set-up
    // `StartupFile`: the command-line file, or a file picked in the viewer or the mail list;
    // cleared by the screen that takes it.
    std::string startupFile;
    // `StartupIncomplete`: 1 until the settings were loaded; while it is 1 nothing is saved.
    int startupIncomplete = 1;
    int archiverAvailable = 0;  // `ArchiverAvailable`
};

// Address book picks: written by the address book window, read by the screens that open it.
struct AddressBookPickState {
    int addressBookPicks = 0;          // `AddressBookPicks`: a double-click hands an entry back
    std::string pickedName;            // `PickedName`
    std::string pickedPublicPassword;  // `PickedPublicPassword`
    std::string pickedMailAddress;     // `PickedMailAddress`
};

// Signing: written by the signing dialog, read by the encryption screen and the mail dialog.
struct SigningState {
    std::string signatureValue;  // `SignatureValue`: confirmed signer public password, or empty
    int signAttempts = 0;        // `SignAttempts`: sign presses since the dialog was activated
};

// The encrypted-file viewer.
struct ViewerState {
    int viewerPickMode = 0;                  // `ViewerPickMode`: a double-click picks a file
    std::string viewerRecipientFilter = "*";  // `ViewerRecipientFilter`: "*" or a public password
};

// The decryption side: the last probe and the wrong-password count of the decryption screen.
struct DecryptionState {
    ContainerSummary containerSummary;  // `ContainerSummary` (with `RenameOnExtract`)
    int passwordFailures = 0;           // `PasswordFailures`
};

struct ProgramState {
    StartupState startup;
    Settings settings;  // the settings values and `SettingsDirty`
    AddressBookPickState addressBook;
    SigningState signing;
    ViewerState viewer;
    DecryptionState decryption;
};

// The one instance, alive for the whole process.
ProgramState& State();
// Back to the values of a fresh process.
void ResetProgramState();

}  // namespace orvekan
