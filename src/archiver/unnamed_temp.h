// A temporary file without a name in any folder. Small contents live in memory (a memfd): they
// are never written to a file system, though the system may page them out to swap like any
// memory. Larger ones go to a file made with O_TMPFILE where the file system has it, otherwise
// to one created under a fresh name and unlinked before any data is written. Once made, its
// data goes with the last descriptor, whatever happens to the process; only a process of the
// same user can reach it, through the descriptor in /proc.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace orvekan {

class UnnamedTempFile {
public:
    // Contents expected to stay within this many bytes are kept in memory.
    static constexpr uint64_t kInMemoryLimit = 8u << 20;

    UnnamedTempFile() = default;
    UnnamedTempFile(const UnnamedTempFile&) = delete;
    UnnamedTempFile& operator=(const UnnamedTempFile&) = delete;
    ~UnnamedTempFile();

    // Makes the file, readable and writable by its owner only: in memory when `expectedSize` is
    // within kInMemoryLimit (and the system lets us), otherwise in `dir` (ending in "/").
    // `expectedSize` is a bound the caller knows; a file that grows beyond it still works.
    bool Create(const std::string& dir,
                uint64_t expectedSize = std::numeric_limits<uint64_t>::max());
    int Descriptor() const { return fd_; }
    bool InMemory() const { return inMemory_; }

private:
    void Close();

    int fd_ = -1;
    bool inMemory_ = false;
};

}  // namespace orvekan
