#include "store/program_state.h"

namespace orvekan {
namespace {

// The program's only instance of its shared values (see program_state.h for why).
ProgramState g_state;

}  // namespace

ProgramState& State() { return g_state; }

void ResetProgramState() { g_state = ProgramState{}; }

}  // namespace orvekan
