// The private store of the user's own public password: a small owner-only file in
// `ProgramDir`, apart from the settings file. A start that finds none is a first start.
#pragma once

#include <string>
#include <string_view>

namespace orvekan {

// A public password as `DerivePassword` makes them: exactly 8 characters from "0" to "z".
bool IsWellFormedPublicPassword(std::string_view password);

enum class OwnPasswordRead {
    Stored,   // `password` holds it
    Missing,  // nothing stored yet
    Failed,   // the store exists but cannot be read or holds no public password
};

OwnPasswordRead ReadOwnPublicPassword(const std::string& programDir, std::string& password,
                                      std::string* error = nullptr);

// Replaces the stored password in one step. False (with the old store untouched) when the
// password is not well formed or the file cannot be written.
bool StoreOwnPublicPassword(const std::string& programDir, std::string_view password,
                            std::string* error = nullptr);

}  // namespace orvekan
