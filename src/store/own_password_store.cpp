#include "store/own_password_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/file_io.h"
#include "store/atomic_file.h"
#include "store/program_paths.h"

namespace orvekan {
namespace {

constexpr size_t kPublicPasswordLength = 8;

std::string StorePath(const std::string& programDir) {
    return programDir + std::string(kOwnPasswordFileName);
}

}  // namespace

bool IsWellFormedPublicPassword(std::string_view password) {
    if (password.size() != kPublicPasswordLength) return false;
    for (char c : password) {
        if (c < '0' || c > 'z') return false;
    }
    return true;
}

OwnPasswordRead ReadOwnPublicPassword(const std::string& programDir, std::string& password,
                                      std::string* error) {
    const std::string path = StorePath(programDir);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // Only a store that is certainly absent makes a first start; a folder we may not look
        // into must not lead to a set-up that overwrites the settings.
        if (errno == ENOENT) return OwnPasswordRead::Missing;
        if (error) *error = path + ": " + std::strerror(errno);
        return OwnPasswordRead::Failed;
    }
    InFile in;
    if (!in.Open(path)) {
        if (error) *error = path + ": " + std::strerror(errno);
        return OwnPasswordRead::Failed;
    }
    // The password and a line end; anything longer is not our file.
    char buffer[16];
    size_t n = in.Read(buffer, sizeof buffer);
    if (in.Failed()) {
        if (error) *error = path + ": read error";
        return OwnPasswordRead::Failed;
    }
    std::string_view content(buffer, n);
    if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
    if (!IsWellFormedPublicPassword(content)) {
        if (error) *error = path + ": does not hold a public password";
        return OwnPasswordRead::Failed;
    }
    password.assign(content);
    return OwnPasswordRead::Stored;
}

bool StoreOwnPublicPassword(const std::string& programDir, std::string_view password,
                            std::string* error) {
    if (!IsWellFormedPublicPassword(password)) {
        if (error) *error = "not a public password of 8 characters \"0\" to \"z\"";
        return false;
    }
    return ReplaceFile(StorePath(programDir), std::string(password) + "\n", 0600, error);
}

}  // namespace orvekan
