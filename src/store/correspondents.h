// Looking a correspondent up by public password, for naming the signer of a container.
#pragma once

#include <string>

namespace orvekan {

struct Correspondent {
    std::string name;         // empty when nobody in the address book has the password
    std::string mailAddress;
};

// The first entry of `homeDir` + "addbook.csv" whose public password equals `publicPassword`.
// Each line is split afresh, so a short line never inherits an earlier line's fields.
Correspondent FindCorrespondent(const std::string& homeDir, const std::string& publicPassword);

}  // namespace orvekan
