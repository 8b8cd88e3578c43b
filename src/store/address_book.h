// The address book "addbook.csv" in `HomeDir`: one correspondent per CP932 line, five fields
// joined by "," (name, public password, telephone number, mail address, other), no quoting, CR
// LF line ends, no header line. The entries are kept in ascending byte order of the CP932 name,
// a new entry after the ones with an equal name; a file is loaded in its own order.
//
// This is the list the address book window edits; the window adds the grid, the selection and
// the questions, and puts the problems reported here into words (messages/store_messages.h).
// Everything here is UTF-8; text that CP932 cannot hold, a "," or a line end is refused by
// `CheckAddressEntry` before it gets into the list.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvekan {

struct AddressEntry {
    std::string name;
    std::string publicPassword;
    std::string phone;
    std::string mailAddress;
    std::string other;

    bool IsEmpty() const;
    bool operator==(const AddressEntry&) const = default;
};

constexpr size_t kMaxAddressEntries = 1000;
// The byte limits of the entry fields, in field order.
constexpr std::array<size_t, 5> kAddressFieldLimits = {30, 8, 15, 30, 40};

// Why an entry cannot be stored: the field at fault (its index in field order: name, public
// password, telephone number, mail address, other) and what is wrong with it.
enum class AddressFieldProblem {
    kComma,        // a "," would split the field at the next load
    kLineEnd,      // a line end would split the entry
    kNotStorable,  // a character CP932 cannot hold
    kNoConverter,  // the CP932 converter is missing: nothing can be stored
    kTooLong,      // over the field's byte limit (kAddressFieldLimits)
};
struct AddressEntryProblem {
    size_t field = 0;
    AddressFieldProblem problem = AddressFieldProblem::kNotStorable;
    bool operator==(const AddressEntryProblem&) const = default;
};

// Why Write did not write the file.
struct AddressBookWriteError {
    enum class Cause {
        kNone,
        kIncomplete,  // the file was not loaded whole (kAddressBookIncomplete)
        kNoHomeDir,   // no path: `HomeDir` is not set
        kEntry,       // the entry named `entryName` cannot be stored: `entryProblem`
        kFile,        // the file cannot be written: `system` says what failed
    };
    Cause cause = Cause::kNone;
    std::string entryName;
    AddressEntryProblem entryProblem;
    std::string system;
};

// `HomeDir` + "addbook.csv"; empty when `HomeDir` is not set (never a path relative to the
// working directory).
std::string AddressBookPath(const std::string& homeDir);

// Splits a CP932 line at its first four commas; text after a fifth comma is dropped, missing
// fields stay empty. Bytes that are not valid CP932 become U+FFFD.
AddressEntry SplitAddressLine(std::string_view cp932Line);

// Why the entry cannot be stored (a "," or a line end in a field, a character CP932 cannot
// hold, a field over its byte limit), the first field at fault; nullopt when it can.
std::optional<AddressEntryProblem> CheckAddressEntry(const AddressEntry& entry);

// Results of the edits: the index the entry now has, or one of these.
constexpr int kAddressEditEmpty = -1;    // all five fields empty: nothing changed
constexpr int kAddressBookFull = -2;     // 1000 entries already
constexpr int kAddressEntryInvalid = -3; // refused by CheckAddressEntry
constexpr int kAddressNoSuchEntry = -4;

// Results of Load and Write.
constexpr int kAddressBookOk = 0;
constexpr int kAddressBookMissing = 1;         // no file: an empty book
constexpr int kAddressBookCannotOpen = -1;     // load: cannot be opened; write: cannot be written
constexpr int kAddressBookReadFailed = -2;     // load: read error part-way
constexpr int kAddressBookIncomplete = -3;     // write: refused, the file was not loaded whole

class AddressBook {
public:
    // Replaces the list by the file's lines in file order, at most 1000 of them and at most
    // kMaxAddressLine bytes of each. A file that was not taken in whole (more lines, longer
    // lines, a read error, a file that exists but cannot be opened) leaves the book marked
    // incomplete, and Write then refuses to replace that file with the part it holds.
    int Load(const std::string& path);

    // Writes every entry as one line, replacing the file in one step; on failure the old file
    // stays as it was. Does not look at `Changed()`: the window writes when that is set.
    int Write(const std::string& path, AddressBookWriteError* error = nullptr) const;

    int Add(const AddressEntry& entry);
    // Replaces the entry at `index` and moves it to its place in the order. On an empty book it
    // adds the entry; with all fields empty nothing changes.
    int Change(size_t index, const AddressEntry& entry);
    // Removes the entry at `index`. The last remaining entry is not removed (false).
    bool Remove(size_t index);

    const std::vector<AddressEntry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }
    bool Full() const { return entries_.size() >= kMaxAddressEntries; }
    // True once an entry was loaded or added (the book state is above 0).
    bool HasEntries() const { return !entries_.empty(); }
    // Changed since loading: the file must be written when the window closes.
    bool Changed() const { return changed_; }
    bool Complete() const { return complete_; }

    static constexpr size_t kMaxAddressLine = 1024;

private:
    size_t InsertInOrder(const AddressEntry& entry);

    std::vector<AddressEntry> entries_;
    bool changed_ = false;
    bool complete_ = true;
};

}  // namespace orvekan
