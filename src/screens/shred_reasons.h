// Why a file could not be shredded, in words for the person.
#pragma once

#include <string>

#include "engine/shredding.h"

namespace orvekan {

// The reason of a failed shred (one line), or empty when the outcome is no failure.
std::string ShredFailureReason(const ShredOutcome& outcome);

}  // namespace orvekan
