// Secure deletion: the routine that destroys a file the person wants gone (the shredder, an
// input after its output is committed) and the mail editor's work files.
#pragma once

#include <string>

#include "engine/person_questions.h"

namespace orvekan {

enum class ShredResult {
    kShredded,        // overwritten, on the disk, and its name removed
    kNameOnlyRemoved, // the file has other names (hard links): only this name went, the data stays
    kDeclined,        // the person answered no (mode 1)
    kFailed,          // nothing was destroyed: not a regular file of that name, cannot be
                      // written, or its folder does not let this user remove it
};

// Why a file was not destroyed (kFailed), for the person to be told.
enum class ShredFailure {
    kNone,
    kCannotOpen,      // `error`: the file cannot be opened for writing (gone, no permission, a link)
    kNotRegularFile,  // a folder, a device, a pipe
    kFolderForbids,   // its folder does not let this user remove it; nothing was overwritten
    kCannotOverwrite, // `error`: the overwrite or its flush to the disk failed
    kCannotRemove,    // `error`: overwritten, but the name could not be removed
};

struct ShredOutcome {
    ShredResult result = ShredResult::kFailed;
    ShredFailure failure = ShredFailure::kNone;
    int error = 0;  // errno of the step that failed, where there is one
};

// Overwrites the file once in place with the byte 0xCC in blocks of 256 bytes, puts the
// overwrite on the disk, then deletes the file. Mode 1 asks first through `questions`. A file with
// other names is not overwritten, which would destroy what those names hold: its name alone is
// removed. A file that is not removed is left untouched, never overwritten without its name
// going too.
ShredResult ShredFile(int mode, const std::string& path, PersonQuestions* questions = nullptr);
// The same, with the reason of a failure.
ShredOutcome ShredFileWithReason(int mode, const std::string& path, PersonQuestions* questions = nullptr);

}  // namespace orvekan
