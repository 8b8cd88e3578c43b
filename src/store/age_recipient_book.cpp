/*
 * Loads the name,recipient file into pairs and keeps every line it cannot parse verbatim in
 * `unreadable_`. Write emits the entries, then those lines, through ReplaceFile. It reuses the
 * address book's result codes. `incomplete_` is set when the file exists but cannot be read whole,
 * and Write then refuses.
 */
#include "store/age_recipient_book.h"

#include <cerrno>

#include "common/file_io.h"
#include "engine/age_keys.h"
#include "store/address_book.h"
#include "store/atomic_file.h"
#include "store/program_paths.h"

namespace orvekan {
namespace {

// 4 MiB; a larger file is not read at all and marks the book incomplete.
constexpr int64_t kMaxBookSize = 4 * 1024 * 1024;

bool ValidName(const std::string& name) {
    return !name.empty() && name.find_first_of(",\r\n") == std::string::npos;
}

}  // namespace

std::string AgeRecipientBookPath(const std::string& homeDir) {
    if (homeDir.empty()) return {};
    return homeDir + std::string(kAgeRecipientsFileName);
}

int AgeRecipientBook::Load(const std::string& path) {
    entries_.clear();
    unreadable_.clear();
    incomplete_ = false;
    InFile in;
    if (!in.Open(path)) {
        // A missing file leaves `incomplete_` false, so Write may create the file.
        if (errno == ENOENT) return kAddressBookMissing;
        incomplete_ = true;
        return kAddressBookCannotOpen;
    }
    const int64_t size = in.Size();
    if (size < 0 || size > kMaxBookSize) {
        incomplete_ = true;
        return kAddressBookReadFailed;
    }
    std::string text(static_cast<size_t>(size), '\0');
    if (in.Read(text.data(), text.size()) != text.size() || in.Failed()) {
        incomplete_ = true;
        return kAddressBookReadFailed;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // A trailing CR is dropped, so CR LF files read too. Empty lines are skipped and are not
        // written back.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The split is at the last comma. In "a,b,age1..." the name "a,b" fails ValidName, so the
        // whole line goes to `unreadable_`.
        const size_t comma = line.rfind(',');
        const std::string name = comma == std::string::npos ? "" : line.substr(0, comma);
        const std::string recipient = comma == std::string::npos ? "" : line.substr(comma + 1);
        if (ValidName(name) && ParseAgeRecipient(recipient)) {
            // A loaded recipient keeps its file spelling; only Set stores the canonical one.
            entries_.emplace_back(name, recipient);
        } else {
            unreadable_.push_back(line);
        }
    }
    return kAddressBookOk;
}

int AgeRecipientBook::Write(const std::string& path, std::string* error) const {
    if (incomplete_) return kAddressBookIncomplete;
    std::string text;
    // Entries come first, then unreadable lines, all with LF ends, so lines can move relative to
    // their place in the file.
    for (const auto& [name, recipient] : entries_) text += name + "," + recipient + "\n";
    for (const std::string& line : unreadable_) text += line + "\n";
    if (!ReplaceFile(path, text, 0600, error)) return kAddressBookCannotOpen;
    return kAddressBookOk;
}

std::optional<std::string> AgeRecipientBook::Find(const std::string& name) const {
    // Load does not merge duplicate names, so Find, Set and Remove act on the first match.
    for (const auto& [entryName, recipient] : entries_) {
        if (entryName == name) return recipient;
    }
    return std::nullopt;
}

bool AgeRecipientBook::Set(const std::string& name, const std::string& recipient) {
    auto parsed = ParseAgeRecipient(recipient);
    if (!ValidName(name) || !parsed) return false;
    // Stored in the one spelling age writes.
    const std::string canonical = EncodeAgeRecipient(*parsed);
    for (auto& entry : entries_) {
        if (entry.first == name) {
            entry.second = canonical;
            return true;
        }
    }
    entries_.emplace_back(name, canonical);
    return true;
}

bool AgeRecipientBook::Remove(const std::string& name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == name) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace orvekan
