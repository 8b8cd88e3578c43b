#include "store/startup.h"

#include <sys/stat.h>

#include "engine/container.h"
#include "store/own_password_store.h"
#include "store/program_paths.h"
#include "store/program_state.h"
#include "store/settings_file.h"

namespace orvekan {

int InitPaths(std::string* error) {
    StartupState& s = State().startup;
    s.setupPending = 0;
    s.programDir = ResolveProgramDir(error);
    if (s.programDir.empty()) return kInitPathsFailed;
    // The names are kept in plain text: on this platform they are not secrets worth hiding.
    s.settingsPath = s.programDir + std::string(kSettingsFileName);
    s.identText = IdentText;
    s.ownPublicPassword.clear();
    switch (ReadOwnPublicPassword(s.programDir, s.ownPublicPassword, error)) {
        case OwnPasswordRead::Stored:
            return kInitPathsOk;
        case OwnPasswordRead::Missing:
            s.setupPending = 1;
            return kInitPathsFirstStart;
        case OwnPasswordRead::Failed:
            break;
    }
    return kInitPathsFailed;
}

int CompleteFirstStart(SettingsError* error) {
    const StartupState& s = State().startup;
    // Without a stored password the next start is a first start again, which would write the
    // default settings anyway; stop before touching anything else.
    std::string system;
    if (!StoreOwnPublicPassword(s.programDir, s.ownPublicPassword, &system)) {
        if (error) {
            error->cause = SettingsError::Cause::kFile;
            error->system = system;
        }
        return kFirstStartNoPassword;
    }
    if (WriteDefaultSettings(error) != kSettingsOk) return kFirstStartNoSettings;
    for (std::string_view sub : kWorkSubdirs) {
        // Owner-only like the program folder: "temp" receives decrypted files.
        (void)mkdir((s.programDir + std::string(sub)).c_str(), 0700);
    }
    return kFirstStartOk;
}

}  // namespace orvekan
