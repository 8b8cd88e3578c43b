/*
 * Lists a folder's names in one readdir pass. MatchingFileNames turns each wildcard mask into a
 * case-insensitive regular expression and keeps the entries that are not folders and whose name
 * matches any mask. SubfolderNames keeps the folders that are readable and not hidden. Both go
 * through EachEntry, which skips "." and "..", and through KindOf, which trusts the entry's own
 * type and calls fstatat only for links and unknown types. Both sort their result with
 * LessForList, and only MatchingFileNames can be stopped through an atomic flag, which then makes
 * it return nothing.
 */
#include "screens/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <algorithm>

#include "screens/viewer_rows.h"

namespace orvekan {
namespace {

enum class EntryKind { kFolder, kOther };

// Whether an entry is a folder, following a link as a listing of names does.
EntryKind KindOf(int dirFd, const dirent& entry) {
    // A DT_DIR entry needs no stat, and any other known type except a link is settled as not a
    // folder, so only DT_LNK and DT_UNKNOWN reach fstatat.
    if (entry.d_type == DT_DIR) return EntryKind::kFolder;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::kOther;
    struct stat st {};
    // Flags 0 make fstatat follow a symbolic link, so a link to a folder counts as a folder; a
    // dangling link or a failed stat counts as other.
    if (::fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) return EntryKind::kFolder;
    return EntryKind::kOther;
}

// A null flag means the caller cannot cancel.
bool Cancelled(const std::atomic<bool>* cancelled) {
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// Calls `take` with each entry of `directory` but "." and "..".
template <typename Take>
bool EachEntry(const std::string& directory, const std::atomic<bool>* cancelled, Take take) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return false;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        // Checked before each entry, so a cancel stops the pass at the next entry rather than at
        // the end.
        if (Cancelled(cancelled)) break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        take(fd, *entry);
    }
    ::closedir(dir);
    // False both when the folder cannot be opened and when the flag is set by the end, even if it
    // was set after the last entry.
    return !Cancelled(cancelled);
}

}  // namespace

std::vector<std::string> MatchingFileNames(const std::string& directory, const QStringList& masks,
                                           const std::atomic<bool>* cancelled) {
    std::vector<QRegularExpression> patterns;
    for (const QString& m : masks) {
        const QString mask = m.trimmed();
        if (mask.isEmpty()) continue;
        // The wildcard becomes a pattern anchored on the whole name: "*.cry" matches "a.CRY" but
        // not "a.cry.bak".
        patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(mask),
                              QRegularExpression::CaseInsensitiveOption);
    }
    std::vector<std::string> names;
    // When every mask is blank, the result is empty without the folder being read.
    if (patterns.empty()) return names;
    const bool listed = EachEntry(directory, cancelled, [&](int fd, const dirent& entry) {
        const QString name = QString::fromUtf8(entry.d_name);
        if (!std::any_of(patterns.begin(), patterns.end(),
                         [&](const QRegularExpression& p) { return p.match(name).hasMatch(); })) {
            return;
        }
        // The mask test runs first, so the possible fstatat is paid only for names that match.
        if (KindOf(fd, entry) == EntryKind::kFolder) return;
        names.emplace_back(entry.d_name);
    });
    // A cancelled or unreadable listing drops any names gathered so far.
    if (!listed) return {};
    std::sort(names.begin(), names.end(), LessForList);
    return names;
}

std::vector<std::string> SubfolderNames(const std::string& directory) {
    std::vector<std::string> names;
    EachEntry(directory, nullptr, [&](int fd, const dirent& entry) {
        // Hidden folders stay out of the way, as in the desktop's own file views.
        if (entry.d_name[0] == '.') return;
        if (KindOf(fd, entry) != EntryKind::kFolder) return;
        // Read permission is checked relative to the open directory, and folders that fail the
        // check stay out of the list.
        if (::faccessat(fd, entry.d_name, R_OK, 0) != 0) return;
        names.emplace_back(entry.d_name);
    });
    std::sort(names.begin(), names.end(), LessForList);
    return names;
}

}  // namespace orvekan
