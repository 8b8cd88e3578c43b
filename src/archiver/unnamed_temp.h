// A temporary file that never has a name: made with O_TMPFILE where the file system has it,
// otherwise created under a fresh name and unlinked at once. Whatever happens to the process,
// its data goes with the last descriptor; nobody can open it by a path.
#pragma once

#include <string>

namespace orvekan {

class UnnamedTempFile {
public:
    UnnamedTempFile() = default;
    UnnamedTempFile(const UnnamedTempFile&) = delete;
    UnnamedTempFile& operator=(const UnnamedTempFile&) = delete;
    ~UnnamedTempFile();

    // Makes the file in `dir` (ending in "/"), readable and writable by its owner only.
    bool Create(const std::string& dir);
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace orvekan
