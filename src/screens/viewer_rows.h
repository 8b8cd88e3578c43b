// The rows of the encrypted-file viewer: the plain header values of the containers in a folder,
// read without a password.
#pragma once

#include <string>
#include <vector>

namespace orvekan {

struct ViewerRow {
    std::string fileName;  // the container's name in the folder
    std::string sourceName;
    std::string title;
    std::string fromName;
    std::string toName;
    std::string createdDate;
    std::string createdTime;
};

// Every-recipient value of `ViewerRecipientFilter`.
constexpr const char* kAllRecipients = "*";

// Reads the header of each of `names` in `directory`, in the given order, and keeps the readable
// containers (binary or text armour) addressed to `recipientFilter` ("*": to anybody). Files
// that cannot be read or are not containers are left out without a word.
std::vector<ViewerRow> ListContainers(const std::string& directory,
                                      const std::vector<std::string>& names,
                                      const std::string& recipientFilter);

}  // namespace orvekan
