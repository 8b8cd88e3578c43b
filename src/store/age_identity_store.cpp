/*
 * Reads, creates and imports the owner's age identity file in `programDir`. Reading goes through
 * ReadSmallFile, a size-capped whole read, then Parse, which maps the parser's statuses onto
 * IdentityStoreStatus. Create and import both check FileExists early and then go through
 * StoreExclusively. That writes the text under a side name and hard-links it to the final name, so
 * an identity that appears after the check is still not overwritten. An import stores the source
 * text unchanged once it parses.
 */
#include "store/age_identity_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/file_io.h"
#include "store/atomic_file.h"
#include "store/program_paths.h"

namespace orvekan {
namespace {

// Identity files are a few lines; anything far larger is not one.
constexpr int64_t kMaxIdentityFileSize = 64 * 1024;

// `missing` is set only when Open fails with ENOENT; callers turn that into kMissing. A size that
// is unknown or over 65536 bytes gives kInvalid without reading, and a short read gives
// kCannotRead.
IdentityStoreStatus ReadSmallFile(const std::string& path, std::string& text, bool& missing) {
    missing = false;
    InFile in;
    if (!in.Open(path)) {
        missing = errno == ENOENT;
        return IdentityStoreStatus::kCannotRead;
    }
    const int64_t size = in.Size();
    if (size < 0 || size > kMaxIdentityFileSize) return IdentityStoreStatus::kInvalid;
    text.resize(static_cast<size_t>(size));
    if (in.Read(text.data(), text.size()) != text.size() || in.Failed()) {
        return IdentityStoreStatus::kCannotRead;
    }
    return IdentityStoreStatus::kOk;
}

// `line` receives badLine whatever the status. `identities` is replaced only on kOk. The return
// after the switch covers values outside the listed enumerators.
IdentityStoreStatus Parse(const std::string& text, std::vector<AgeIdentity>& identities,
                          size_t* line) {
    IdentityFileContent content = ParseIdentityFile(text);
    if (line) *line = content.badLine;
    switch (content.status) {
        case IdentityFileStatus::kOk:
            identities = std::move(content.identities);
            return IdentityStoreStatus::kOk;
        case IdentityFileStatus::kUnsupported: return IdentityStoreStatus::kUnsupported;
        case IdentityFileStatus::kEmpty:
        case IdentityFileStatus::kInvalid: return IdentityStoreStatus::kInvalid;
    }
    return IdentityStoreStatus::kInvalid;
}

// Stores `text` under the identity's name only if no identity is there: the text is made
// durable under a side name first, then linked to the final name, which fails rather than
// replace a file that appeared meanwhile.
IdentityStoreStatus StoreExclusively(const std::string& programDir, const std::string& text,
                                     std::string* error) {
    const std::string path = AgeIdentityPath(programDir);
    const std::string side = path + ".creating";
    // ReplaceFile writes the side file durably with mode 0600 and replaces any leftover file of
    // that name.
    if (!ReplaceFile(side, text, 0600, error)) return IdentityStoreStatus::kCannotWrite;
    // Unlike a rename, link fails with EEXIST when the final name exists. errno is saved before
    // unlink can change it, and the side name is removed either way.
    const int linked = ::link(side.c_str(), path.c_str());
    const int linkError = errno;
    ::unlink(side.c_str());
    if (linked != 0) {
        if (linkError == EEXIST) return IdentityStoreStatus::kExists;
        if (error) *error = std::strerror(linkError);
        return IdentityStoreStatus::kCannotWrite;
    }
    // The new name must survive a crash as well.
    const int dir = ::open(programDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return IdentityStoreStatus::kOk;
}

std::string NowIso8601() {
    const time_t now = std::time(nullptr);
    struct tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // Formats year-month-day T hour:minute:second Z in UTC; the 20 characters fit in 32.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

std::string AgeIdentityPath(const std::string& programDir) {
    // No separator is added: the result is `programDir` followed directly by the file name.
    return programDir + std::string(kAgeIdentityFileName);
}

IdentityStoreStatus ReadAgeIdentityFile(const std::string& path,
                                        std::vector<AgeIdentity>& identities, size_t* line) {
    std::string text;
    bool missing = false;
    const IdentityStoreStatus status = ReadSmallFile(path, text, missing);
    if (status != IdentityStoreStatus::kOk) {
        return missing ? IdentityStoreStatus::kMissing : status;
    }
    return Parse(text, identities, line);
}

IdentityStoreStatus ReadOwnAgeIdentities(const std::string& programDir,
                                         std::vector<AgeIdentity>& identities, size_t* line) {
    return ReadAgeIdentityFile(AgeIdentityPath(programDir), identities, line);
}

IdentityStoreStatus CreateOwnAgeIdentity(const std::string& programDir, AgeIdentity& created,
                                         std::string* error) {
    // This early check avoids generating a key when one is stored; the link in StoreExclusively
    // still refuses if one appears meanwhile.
    if (FileExists(AgeIdentityPath(programDir))) return IdentityStoreStatus::kExists;
    created = AgeIdentity::Generate();
    return StoreExclusively(programDir, FormatIdentityFile(created, NowIso8601()), error);
}

IdentityStoreStatus ImportOwnAgeIdentity(const std::string& programDir,
                                         const std::string& sourcePath,
                                         std::vector<AgeIdentity>& imported, size_t* line,
                                         std::string* error) {
    if (FileExists(AgeIdentityPath(programDir))) return IdentityStoreStatus::kExists;
    std::string text;
    bool missing = false;
    IdentityStoreStatus status = ReadSmallFile(sourcePath, text, missing);
    if (status != IdentityStoreStatus::kOk) return missing ? IdentityStoreStatus::kMissing : status;
    // The source is parsed before anything is stored, so a file with no usable identity is refused
    // and nothing is written.
    status = Parse(text, imported, line);
    if (status != IdentityStoreStatus::kOk) return status;
    return StoreExclusively(programDir, text, error);
}

}  // namespace orvekan
