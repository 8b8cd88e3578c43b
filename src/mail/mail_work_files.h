// The two work files through which mail text meets the engine, in the program's data folder:
// "mailtmp.txt" holds the plain text, "mailcry.txt" the cipher text, each only for the length
// of one operation.
#pragma once

#include <string>

#include "engine/work_files.h"

namespace orvekan {

class UiSeam;

// The paths of the work files (names in engine/work_files.h). Each is registered for the
// interrupt cleanup before it is handed out, so that a SIGINT, SIGTERM or SIGHUP shreds the
// file whenever it exists; a SIGKILL's remains are shredded at the next start.
std::string MailPlainPath();
std::string MailCipherPath();

// Destroys both work files (those that exist) with the program's secure deletion. A file that
// stays behind is reported: it may hold the plain text of a mail.
void WipeMailWorkFiles(UiSeam& seam);
// The same for the cipher text file alone.
void WipeMailCipherFile(UiSeam& seam);

}  // namespace orvekan
