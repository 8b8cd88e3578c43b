/*
 * Remembers this run's outputs by device and inode and by canonical path. Call Look before a
 * pipeline writes and RecordIfMade after it, or call Record directly. Holds accepts a match on
 * either key.
 */
#include "engine/run_outputs.h"

#include <sys/stat.h>

#include "engine/output_settling.h"

namespace orvekan {
namespace {

// stat follows links, so a link to a recorded output yields the recorded identity. A path where
// nothing exists gives nullopt.
std::optional<std::pair<dev_t, ino_t>> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

RunOutputs::Before RunOutputs::Look(const std::string& path) { return Before{path, IdentityOf(path)}; }

void RunOutputs::Record(const std::string& path) {
    if (path.empty()) return;
    if (const auto identity = IdentityOf(path)) identities_.insert(*identity);
    if (const auto canonical = CanonicalOutputPath(path)) paths_.insert(*canonical);
}

void RunOutputs::RecordIfMade(const Before& before) {
    if (before.path.empty()) return;
    const auto now = IdentityOf(before.path);
    // A file where there was none, or a different inode at the same path, counts as made. An
    // unchanged identity means the pipeline left the path alone.
    if (now && now != before.identity) Record(before.path);
}

bool RunOutputs::Holds(const std::string& path) const {
    if (empty()) return false;
    if (const auto identity = IdentityOf(path); identity && identities_.count(*identity) != 0) return true;
    const auto canonical = CanonicalOutputPath(path);
    return canonical && paths_.count(*canonical) != 0;
}

}  // namespace orvekan
