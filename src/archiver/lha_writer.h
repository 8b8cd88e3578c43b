// Packing: a new archive holding one file.
#pragma once

#include <string>

#include "archiver/lha_status.h"
#include "common/work_control.h"

namespace orvekan {

class OutFile;

// Writes a new archive at `archivePath` (any file there is replaced, never appended to) whose
// one entry is the file at `inputPath`, stored under the name part of that path in CP932:
// header level 2, OS id 'M', code page 932, the file's modification time, method -lh5- or
// -lh0- when compressing would not make it smaller. The archive appears only when complete, with
// mode 0600 (it holds a plain file on its way to encryption).
LhaStatus PackFile(const std::string& archivePath, const std::string& inputPath);

// The same archive written through `out` (freshly created, at offset 0, seekable; flushed at the
// end, closed by the caller), its one entry stored under `storedName` (UTF-8) whatever the input is called.
// `control` hears the input bytes read of the input's size and may stop the work (Cancelled).
LhaStatus PackFileInto(OutFile& out, const std::string& inputPath, const std::string& storedName,
                       const WorkControl& control = {});

}  // namespace orvekan
