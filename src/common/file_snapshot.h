// What a file looked like when it was opened: to tell, after reading it, whether it changed
// meanwhile (an output made from a file still being written holds neither its old nor its new
// content, and the file must not be removed as if the output held it).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace orvekan {

class FileSnapshot {
public:
    // The state of the open file, or nullopt when it cannot be had.
    static std::optional<FileSnapshot> Of(int fd);

    // Whether the file open at `fd` still has the size and change times seen, and `path` still
    // names that same file.
    bool Unchanged(int fd, const std::string& path) const;

private:
    explicit FileSnapshot(const struct stat& st) : st_(st) {}
    struct stat st_ {};
};

}  // namespace orvekan
