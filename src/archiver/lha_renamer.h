// Renaming the one file entry of an archive.
#pragma once

#include <string>

#include "archiver/lha_status.h"

namespace orvekan {

// Gives the archive's single file entry the name `newNameUtf8` (stored in CP932; its stored
// directory part is kept). The header is rewritten in its own level with its checksum or header
// CRC recomputed; the data is copied unchanged. A UTF-16 name extended header, which some
// readers prefer to the CP932 name, is dropped, and a code-page extended header is set to 932.
// Fails (archive untouched) when the archive holds no file entry or more than one. The archive
// is replaced only when the new one is complete.
LhaStatus RenameEntry(const std::string& archivePath, const std::string& newNameUtf8);

}  // namespace orvekan
