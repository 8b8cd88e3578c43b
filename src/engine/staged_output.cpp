/*
 * Implements the staged commit of DurableOutput. The data is written to a fresh 0600 temporary
 * file in the final file's folder. On commit that file is synced, given the mode a newly created
 * file would get, closed, and then handed to CommitTo.
 */
#include "engine/staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_name.h"

namespace orvekan {
namespace {

mode_t NewFileMode() {
    // The umask can only be read by setting it, so it is set and then restored. For example, a
    // mask of 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool StagedOutput::Create(const std::string& finalPath) {
    finalPath_ = finalPath;
    if (!temp_.Create(std::string(PathDir(finalPath)), 0600)) return false;
    // The name is fresh and made by us: opening it again cannot reach anything else.
    if (out_.Create(temp_.path(), 0600)) return true;
    temp_.Discard();
    return false;
}

bool StagedOutput::Close() {
    // If the file is already closed, the result is true unless a failure was recorded.
    if (!out_.IsOpen()) return !out_.Failed();
    if (!out_.Sync()) {
        out_.Close();
        return false;
    }
    if (::fchmod(out_.Descriptor(), NewFileMode()) != 0) {
        out_.Close();
        return false;
    }
    return out_.Close();
}

bool StagedOutput::Commit() {
    // A file that fails to sync, chmod or close is discarded, so only a complete file reaches
    // CommitTo.
    if (!Close()) {
        Discard();
        return false;
    }
    return temp_.CommitTo(finalPath_);
}

void StagedOutput::Discard() {
    if (out_.IsOpen()) out_.Close();
    temp_.Discard();
}

}  // namespace orvekan
