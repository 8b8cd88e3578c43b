#pragma once

#include <string>

namespace orvekan {

// The user's data folder $XDG_DATA_HOME/orvekan/ (default ~/.local/share/orvekan/), with a
// trailing "/"; created with owner-only permissions when missing. Empty when it cannot be made.
std::string ResolveProgramDir();

}  // namespace orvekan
