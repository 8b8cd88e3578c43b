// Reads the container headers of many files in one folder with as few system calls as a file
// allows: the folder is opened once and its files are opened relative to it, each file is
// opened once, its size and time come from the open descriptor, and one positioned read of its
// first bytes nearly always tells what it is.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/container.h"

namespace orvekan {

// A file's size and modification time, to tell whether it changed since it was last read.
struct FileStamp {
    int64_t size = -1;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// What one look at a file found.
struct HeaderLook {
    bool present = false;  // false: the file is gone (or the folder cannot be read)
    FileStamp stamp;
    // As ReadContainerHeader: kContainerBinary, kContainerText, kContainerNone, -1 (the file
    // cannot be opened, or is not a regular file).
    int kind = -1;
    ContainerHeader header;
    // The file's first bytes (up to kHeaderPrefixSize), for a caller that recognises other
    // formats by their start. Empty unless the file was read.
    std::string prefix;
};

class FolderHeaderReader {
public:
    explicit FolderHeaderReader(const std::string& directory);
    ~FolderHeaderReader();
    FolderHeaderReader(const FolderHeaderReader&) = delete;
    FolderHeaderReader& operator=(const FolderHeaderReader&) = delete;

    bool IsOpen() const { return dirFd_ >= 0; }

    // The stamp of `name` without opening it (links followed); false when it is gone.
    bool Stamp(const std::string& name, FileStamp& stamp) const;
    // Opens `name` and reads its header. Safe to call from several threads at once.
    HeaderLook Read(const std::string& name) const;

private:
    int OpenFile(const std::string& name) const;

    std::string directory_;
    int dirFd_ = -1;
    // Opening without updating the access time is refused for files of other owners; after
    // the first refusal files are opened as usual.
    mutable std::atomic<bool> noAccessTime_{true};
};

}  // namespace orvekan
