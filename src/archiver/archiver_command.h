// The archiver's command-line interface: the command forms the encryption and decryption
// pipelines issue, each parsed strictly.
//
//   a "ARCHIVE" "FILE"          new archive holding FILE
//   n "ARCHIVE" *.* -grNAME     rename the archive's one file entry to NAME
//   e "ARCHIVE" "DIR/"          extract into DIR (which must end in "/")
//
// Paths are UTF-8 and may contain blanks but no double quote; NAME runs to the end of the line.
#pragma once

#include <optional>
#include <string>

#include "archiver/lha_status.h"

namespace orvekan {

struct ArchiverCommand {
    char verb = 0;        // 'a', 'n' or 'e'
    std::string archive;
    std::string operand;  // FILE, NAME or DIR/
};

// The command, or nullopt when the line is not exactly one of the forms above.
std::optional<ArchiverCommand> ParseArchiverCommand(const std::string& commandLine);

// Parses and runs one command line.
LhaStatus ExecuteArchiverCommand(const std::string& commandLine);

// Runs one archiver command line; 0 on success, non-zero on failure.
int RunArchiverCommand(const std::string& commandLine);

}  // namespace orvekan
