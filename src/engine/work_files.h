// The work files earlier versions of the program kept in the data folder under fixed names.
// They held plain or plain-equivalent data (the first layer can be read by anyone who has the
// program); the pipelines no longer make any, but a run of an earlier version that did not end
// cleanly can have left some behind.
#pragma once

#include <string>

namespace orvekan {

// Shreds what earlier versions of the program left in the data folder `programDir` (ending in
// "/") after a run that did not end cleanly: "temp.lzh", "temp1.cry", "temp2.cry" and the
// extraction folder "extract/". A symbolic link at one of these names is removed itself, never
// followed. Call while holding the one-instance lock.
void SweepStaleWorkFiles(const std::string& programDir);

}  // namespace orvekan
