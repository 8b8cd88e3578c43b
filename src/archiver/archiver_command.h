// The archiver's command-line interface: the four command forms the pipelines issue.
#pragma once

#include <string>

namespace orvekan {

// Runs one archiver command line; 0 on success, non-zero on failure.
int RunArchiverCommand(const std::string& commandLine);

}  // namespace orvekan
