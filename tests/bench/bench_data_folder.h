// A fresh folder for a window benchmark, with the program's data folder inside it and the first
// start done, so the screens open as they do for a person who has set the program up.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "store/program_state.h"
#include "store/startup.h"

namespace orvekan::bench {

// `name` becomes part of the folder's name under /tmp. An empty path when the set-up failed.
inline std::filesystem::path PrepareBenchFolder(const std::string& name) {
    std::string pattern = "/tmp/orvekan-" + name + "-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    const std::filesystem::path root = pattern;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ResetProgramState();
    if (InitPaths() != kInitPathsFirstStart) return {};
    State().startup.ownPublicPassword = "Kq3tZ0aw";
    if (CompleteFirstStart() != kFirstStartOk) return {};
    ResetProgramState();
    return root;
}

}  // namespace orvekan::bench
