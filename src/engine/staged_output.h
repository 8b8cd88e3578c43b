// The pipelines' outputs take the program's one commit path: see common/durable_output.h.
// Create(finalPath), write through file(), then Commit() or Discard().
#pragma once

#include "common/durable_output.h"

namespace orvekan {

using StagedOutput = DurableOutput;

}  // namespace orvekan
