/*
 * Keeps a list of chosen paths sorted and free of duplicates, comparing with only A–Z folded to
 * lower case. It also offers small path and filter helpers for the pickers. AddSelectedFiles adds
 * many paths and sorts once, while AddSelectedFile inserts one in place and needs the list to be
 * in that order already.
 */
#include "screens/selected_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "common/file_name.h"

namespace orvekan {
namespace {

// Only ASCII capitals fold; every other byte, including those of multibyte characters, compares as
// it is.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // Bytes are compared as unsigned, so bytes above 127 sort after ASCII.
            return static_cast<unsigned char>(FoldAscii(x)) < static_cast<unsigned char>(FoldAscii(y));
        });
}

std::string FoldedAscii(const std::string& s) {
    std::string folded(s);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

}  // namespace

size_t AddSelectedFiles(std::vector<std::string>& entries, const std::vector<std::string>& paths) {
    std::unordered_set<std::string> present;
    present.reserve(entries.size() + paths.size());
    for (const std::string& e : entries) present.insert(FoldedAscii(e));
    const size_t before = entries.size();
    for (const std::string& p : paths) {
        // Empty paths are skipped, and the set catches duplicates both against the list and within
        // `paths`. With "a.txt" present, adding "A.TXT", "b" and "B" adds only "b" and returns 1.
        if (p.empty() || !present.insert(FoldedAscii(p)).second) continue;
        entries.push_back(p);
    }
    if (entries.size() != before) {
        std::sort(entries.begin(), entries.end(), LessIgnoringAsciiCase);
    }
    return entries.size() - before;
}

bool AddSelectedFile(std::vector<std::string>& entries, const std::string& path) {
    if (path.empty()) return false;
    for (const std::string& e : entries) {
        if (EqualsIgnoreAsciiCase(e, path)) return false;
    }
    // upper_bound places the path after any entries that rank equal, which keeps a sorted list
    // sorted.
    entries.insert(std::upper_bound(entries.begin(), entries.end(), path, LessIgnoringAsciiCase),
                   path);
    return true;
}

std::string PickerFolder(const std::string& currentInput, const std::string& fallback) {
    if (currentInput.empty()) return fallback;
    const std::string folder(PathDir(currentInput));
    struct stat st {};
    // The current input's folder is used only when it is an existing directory; otherwise the
    // fallback is returned.
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fallback;
    return folder;
}

std::string JoinDirectory(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::vector<FileFilter> ParseFilterList(const std::string& list) {
    std::vector<std::string> parts;
    size_t start = 0;
    // A list ending in '|' yields a last empty part, and an empty list yields one empty part and
    // so no filters.
    while (start <= list.size()) {
        const size_t bar = list.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(list.substr(start));
            break;
        }
        parts.push_back(list.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    // Parts pair as description and pattern, and an odd last part is dropped, so "a|b|c" gives one
    // filter.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

}  // namespace orvekan
