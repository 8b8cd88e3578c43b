// Correspondents' age recipients: "addbook-age.csv" in `HomeDir`, beside "addbook.csv" and keyed
// by the same names. The address book keeps its fixed five-field format for its peers, so the
// new value lives in a file of its own that no reader of that format ever opens.
//
// One correspondent per line, UTF-8, LF line ends: the name, ",", the recipient ("age1...").
// Lines this program cannot read are kept as they are when the file is written again.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvekan {

std::string AgeRecipientBookPath(const std::string& homeDir);

class AgeRecipientBook {
public:
    // kAddressBookOk, kAddressBookMissing (an empty book), kAddressBookCannotOpen or
    // kAddressBookReadFailed, as for the address book.
    int Load(const std::string& path);
    int Write(const std::string& path, std::string* error = nullptr) const;

    std::optional<std::string> Find(const std::string& name) const;
    // Sets or replaces the recipient of `name`; false when `recipient` is not an X25519
    // recipient or `name` cannot be a key (empty, a "," or a line end in it).
    bool Set(const std::string& name, const std::string& recipient);
    bool Remove(const std::string& name);

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::vector<std::string> unreadable_;
    bool incomplete_ = false;
};

}  // namespace orvekan
