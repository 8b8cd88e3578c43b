// A file created under a fresh name beside its final place and renamed over it only when it is
// complete, so that readers never see a half-written archive or extracted file, and a symbolic
// link at the final name is replaced, never followed. Removed again unless committed, also when
// the run ends on SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/interrupt_cleanup.h"

namespace orvekan {

class SiblingTempFile {
public:
    SiblingTempFile() = default;
    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;
    ~SiblingTempFile();

    // Creates an empty file in `dir` ("" = current folder; otherwise ending in "/") with `mode`
    // (less the umask). False when it cannot be created.
    bool Create(const std::string& dir, mode_t mode);
    const std::string& path() const { return path_; }
    // Renames the file onto `target`. False (and the file removed) on failure.
    bool CommitTo(const std::string& target);
    void Discard();

private:
    std::string path_;
    CleanupRegistration cleanup_;  // an interrupted run leaves no half-written file behind
};

}  // namespace orvekan
