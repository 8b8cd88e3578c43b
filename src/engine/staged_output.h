// An output of a pipeline, written beside its final name under a fresh private name (0600) and
// renamed onto the final name only when it is complete: a failure, a crash or an interrupt never
// leaves a partial file under the final name, and a file that was there stays as it was until
// the new one replaces it whole.
#pragma once

#include <string>

#include "archiver/temp_file.h"
#include "common/file_io.h"

namespace orvekan {

class StagedOutput {
public:
    // Creates the file beside `finalPath`. False when it cannot be made.
    bool Create(const std::string& finalPath);
    OutFile& file() { return out_; }
    const std::string& stagedPath() const { return temp_.path(); }
    // Flushes and closes the file (false when any write failed); the data stays staged.
    bool Close();
    // Puts the data on the disk, gives the file the permissions a new file gets (0666 less the
    // umask) and renames it onto the final name. False (and nothing renamed) on failure.
    bool Commit();
    // Removes the staged file; the final name is untouched.
    void Discard();

private:
    std::string finalPath_;
    SiblingTempFile temp_;
    OutFile out_;
};

}  // namespace orvekan
