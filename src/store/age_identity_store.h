// The person's own age identity: "age-identity.txt" in `ProgramDir`, owner-only, in age's
// identity-file format. It is made once and never replaced by the program: losing it loses
// every file sent to it.
#pragma once

#include <string>
#include <vector>

#include "engine/age_keys.h"

namespace orvekan {

enum class IdentityStoreStatus {
    kOk,
    kMissing,      // no identity stored yet
    kExists,       // creating or importing would replace the stored identity: refused
    kInvalid,      // the file holds no usable identity (`line` names the line at fault)
    kUnsupported,  // it holds a kind of identity this program does not build
    kCannotRead,
    kCannotWrite,
};

std::string AgeIdentityPath(const std::string& programDir);

// Reads the stored identities (a file may hold several; all are tried on decryption).
IdentityStoreStatus ReadOwnAgeIdentities(const std::string& programDir,
                                         std::vector<AgeIdentity>& identities,
                                         size_t* line = nullptr);

// Makes a new identity and stores it; refuses when one is stored already.
IdentityStoreStatus CreateOwnAgeIdentity(const std::string& programDir, AgeIdentity& created,
                                         std::string* error = nullptr);

// Takes an existing identity file (such as one age-keygen wrote) as the person's own, kept as
// it was written; refuses when one is stored already or the file holds no usable identity.
IdentityStoreStatus ImportOwnAgeIdentity(const std::string& programDir,
                                         const std::string& sourcePath,
                                         std::vector<AgeIdentity>& imported,
                                         size_t* line = nullptr, std::string* error = nullptr);

// Reads and parses an identity file given on the command line (`-i FILE`).
IdentityStoreStatus ReadAgeIdentityFile(const std::string& path,
                                        std::vector<AgeIdentity>& identities,
                                        size_t* line = nullptr);

}  // namespace orvekan
