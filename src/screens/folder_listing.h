// Reading a folder's names quickly enough for folders of a hundred thousand files: one pass of
// readdir, the type taken from the directory entry where the file system gives it (a stat
// only for links and unknown types), masks matched as the file lists match them.
#pragma once

#include <QStringList>
#include <atomic>
#include <string>
#include <vector>

namespace orvekan {

// The names of the files (anything but folders) in `directory` that match one of `masks`
// ("*.cry", "*.*", ...; ignoring case), in list order (ASCII letters without regard to case).
// Empty when `cancelled` is set meanwhile or the folder cannot be read.
std::vector<std::string> MatchingFileNames(const std::string& directory, const QStringList& masks,
                                           const std::atomic<bool>* cancelled = nullptr);

// The names of the folders in `directory` that can be read and are not hidden, in list order.
std::vector<std::string> SubfolderNames(const std::string& directory);

}  // namespace orvekan
