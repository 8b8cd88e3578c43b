// Secure deletion: the routine that destroys a file the person wants gone (the shredder, an
// input after its output is committed) and the mail editor's work files.
#pragma once

#include <string>

#include "common/user_prompt.h"

namespace orvekan {

// Overwrites the file once in place with the byte 0xCC in blocks of 256 bytes, puts the
// overwrite on the disk, then deletes the file. Mode 1 asks first through `prompt`.
// Returns 0 when the file was destroyed; 1 when mode 1 got no "yes" (or has no prompt to ask),
// the file untouched; -1 when it was not destroyed: it is not a regular file of that name,
// cannot be written, or its folder does not let this user remove it (then it is left
// untouched, never overwritten without its name going too).
int ShredFile(int mode, const std::string& path, UserPrompt* prompt = nullptr);

}  // namespace orvekan
