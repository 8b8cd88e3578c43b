// The batch of files a person collects in a file-picking panel: full paths, kept in ascending
// order ignoring ASCII case, each file once (two paths that differ only in ASCII case count as
// one entry, as they did where the list comes from).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvekan {

// Adds `path` at its place in the order; false (and nothing added) when an entry equal to it
// ignoring ASCII case is already there, or the path is empty.
bool AddSelectedFile(std::vector<std::string>& entries, const std::string& path);

// Adds each of `paths` as AddSelectedFile does, in one pass however many there are; returns
// how many were added.
size_t AddSelectedFiles(std::vector<std::string>& entries, const std::vector<std::string>& paths);

// The folder a file picker opens in: that of `currentInput` when it is in an existing folder,
// else `fallback`.
std::string PickerFolder(const std::string& currentInput, const std::string& fallback);

// directory + "/" + name, without doubling a trailing "/".
std::string JoinDirectory(const std::string& directory, const std::string& name);

// The pairs of a filter list "説明|*.cry|説明|*.txt": descriptions and masks.
struct FileFilter {
    std::string description;
    std::string mask;
};
std::vector<FileFilter> ParseFilterList(const std::string& list);

}  // namespace orvekan
