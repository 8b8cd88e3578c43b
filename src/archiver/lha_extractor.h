// Extraction of every file entry of an archive into one folder, stored directories dropped.
#pragma once

#include <cstdint>
#include <string>

#include "archiver/lha_status.h"
#include "common/work_control.h"

namespace orvekan {

class InFile;

struct ExtractOptions {
    // Entries claiming more original bytes than this are refused (TooLarge). Fuzzing lowers it
    // so that a tiny archive cannot make a run write gigabytes.
    uint64_t maxOriginalSize = UINT64_MAX;
    // Hears the bytes written of the entry's original size, and may stop the work (Cancelled):
    // the file being decoded is then removed.
    WorkControl control;
};

// Extracts into `dir` (an existing folder; "" = current folder; otherwise ending in "/").
// Header levels 0-3; methods -lh0-, -lz4-, -lh5-, -lh6-, -lh7-; directory entries skipped.
// Every header sum and data CRC is checked. Each file goes through the program's commit path
// (common/durable_output.h): staged, and renamed onto its own name only when complete and
// correct, so a failure leaves no partial file under the entry's name; an existing file of that
// name (or a symbolic link) is replaced then. An entry larger than the free space of the folder
// fails before anything is written (DiskFull), and so does a full disk while writing; data
// beyond the size the entry declares fails it (TooLarge). The entry's modification time is set
// on the file. An archive without any file entry fails.
LhaStatus ExtractArchive(const std::string& archivePath, const std::string& dir,
                         const ExtractOptions& options = {});

// Reads an archive from `in` (at its start) that must hold exactly one file entry (directory
// entries aside) and writes that file's data to `outputPath`, whatever name the entry carries:
// decoded beside it, checked, dated and renamed onto it only when the whole archive has been
// read. Nothing else is written.
LhaStatus ExtractOnlyFile(InFile& in, const std::string& outputPath, const ExtractOptions& options = {});

}  // namespace orvekan
