// The rows of the encrypted-file viewer: the plain header values of the containers in a folder,
// read without a password, and what is remembered of each file so that a file that has not
// changed is not read again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/age_keys.h"

namespace orvekan {

struct ViewerRow {
    std::string fileName;  // the container's name in the folder
    std::string sourceName;
    std::string title;
    std::string fromName;
    std::string toName;
    std::string createdDate;
    std::string createdTime;
    // CreatedSortKey of the two, worked out while the headers are read; kNotWorkedOut in a
    // row made otherwise.
    int64_t createdKey = kNotWorkedOut;
    static constexpr int64_t kNotWorkedOut = -2;
};

// Every-recipient value of `ViewerRecipientFilter`.
constexpr const char* kAllRecipients = "*";

// Reads the header of each of `names` in `directory`, in the given order, and keeps the readable
// containers (binary or text armour) addressed to `recipientFilter` ("*": to anybody). Files
// that cannot be read or are not containers are left out without a word.
std::vector<ViewerRow> ListContainers(const std::string& directory,
                                      const std::vector<std::string>& names,
                                      const std::string& recipientFilter);

// What one look found in a file, kept while its size and modification time stay the same.
struct ViewerFileMemo {
    int64_t size = -1;
    int64_t mtimeNs = 0;
    bool container = false;
    ViewerRow row;
    std::string toPublicPassword;
    bool age = false;             // an age file, listed in `row`
    bool ageForIdentity = false;  // one of its recipients is the person's identity
};

// The files of one folder as last seen, by name.
struct ViewerMemory {
    std::string directory;
    std::string identities;  // the person's age identities when it was read (IdentitiesKey)
    std::unordered_map<std::string, ViewerFileMemo> files;
};

// One listing of a folder for the viewer.
struct ViewerListingRequest {
    std::string directory;
    std::vector<std::string> names;  // in the order the rows are to come
    std::string recipientFilter;
    const ViewerMemory* previous = nullptr;  // files unchanged since are not read again
    const std::atomic<bool>* cancelled = nullptr;
    unsigned threads = 1;  // files read side by side; the rows still come in the order of `names`
    // The person's age identities: age files are listed with whether they are addressed to
    // them. An age file is listed under a recipient filter only when it is.
    const std::vector<AgeIdentity>* identities = nullptr;
};

// What stands for `identities` in a ViewerMemory: age files read for other identities are read
// again.
std::string IdentitiesKey(const std::vector<AgeIdentity>* identities);

struct ViewerListing {
    ViewerMemory memory;      // what this look found, for the next one
    size_t headersRead = 0;   // files whose header was read (not taken from `previous`)
    bool complete = false;    // false when cancelled
};

// Lists like ListContainers, handing the rows over in batches to `deliver` (at least every
// `batchRows` rows, and at the end), on the calling thread.
ViewerListing ListContainersInBatches(const ViewerListingRequest& request, size_t batchRows,
                                      const std::function<void(std::vector<ViewerRow>&&)>& deliver);

// The creation date and time as one number that sorts in time order (yyyymmddhhmmss), from
// texts such as "2026/12/13" and "9:05:03"; two-digit years count from 1980. -1 when the date
// cannot be read.
int64_t CreatedSortKey(const std::string& date, const std::string& time);

// Compares names as people read them in a list: ASCII letters without regard to case, other
// characters by their bytes. -1, 0 or 1.
int CompareForList(const std::string& a, const std::string& b);

// CompareForList, then the bytes: a strict order for sorting names.
bool LessForList(const std::string& a, const std::string& b);

}  // namespace orvekan
