/*
 * Loads the CP932 address file into a list of UTF-8 entries, keeps edits in name order, and writes
 * the whole list back through ReplaceFile. Load resets `changed_` and `complete_`. Any partial
 * load clears `complete_`, and Write checks that flag before anything else, so a truncated list
 * never replaces the file. Every edit passes CheckAddressEntry, which uses the same EncodeField
 * that Write uses, and then InsertInOrder, which sets `changed_`.
 */
#include "store/address_book.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/cp932.h"
#include "common/file_name.h"
#include "common/file_io.h"
#include "store/atomic_file.h"
#include "store/line_reader.h"
#include "store/program_paths.h"

namespace orvekan {
namespace {

// Pointers into `e` in file field order, so index i matches `kAddressFieldLimits[i]` and
// `AddressEntryProblem::field`. The pointers are valid only while `e` lives.
std::array<const std::string*, 5> Fields(const AddressEntry& e) {
    return {&e.name, &e.publicPassword, &e.phone, &e.mailAddress, &e.other};
}

// Why a field cannot go into a line of the file, or nullopt; `cp932` receives its bytes.
std::optional<AddressFieldProblem> EncodeField(const std::string& field, std::string& cp932) {
    // A "," would split the field at the next load, a line end would split the entry.
    if (field.find(',') != std::string::npos) return AddressFieldProblem::kComma;
    if (field.find_first_of("\r\n") != std::string::npos) return AddressFieldProblem::kLineEnd;
    auto bytes = Utf8ToCp932(field);
    // A failed conversion means either a character CP932 lacks or no converter at all;
    // Cp932Available tells the two apart. On every refusal `cp932` is left untouched.
    if (!bytes) return Cp932Available() ? AddressFieldProblem::kNotStorable : AddressFieldProblem::kNoConverter;
    cp932 = std::move(*bytes);
    return std::nullopt;
}

// The bytes the order compares: the CP932 form of the name. A name that has none (U+FFFD from
// a damaged file) compares by its UTF-8 bytes, which keeps the order total.
std::string SortKey(const std::string& name) { return Utf8ToCp932(name).value_or(name); }

// Bytes compare as unsigned, because plain char may be signed and CP932 lead bytes from 0x81 would
// then sort before ASCII. For example, "A" (0x41) comes before a name starting 0x82.
bool ByteLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

}  // namespace

bool AddressEntry::IsEmpty() const {
    return name.empty() && publicPassword.empty() && phone.empty() && mailAddress.empty() &&
           other.empty();
}

std::string AddressBookPath(const std::string& homeDir) {
    if (homeDir.empty()) return {};
    return WithTrailingSlash(homeDir) + std::string(kAddressBookFileName);
}

AddressEntry SplitAddressLine(std::string_view line) {
    // "," (0x2C) is never the second byte of a CP932 character, so a byte split is safe.
    std::array<std::string_view, 5> parts;
    size_t field = 0;
    size_t start = 0;
    // For "1,2,3,4,5,6", parts[4] gets "5" at the fifth comma, `++field` reaches 5 and the loop
    // stops, so "6" is dropped. For "a,b", parts 2 to 4 stay empty.
    for (;;) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            parts[field] = line.substr(start);
            break;
        }
        parts[field] = line.substr(start, comma - start);
        if (++field == parts.size()) break;  // a sixth part is dropped
        start = comma + 1;
    }
    // A valid line converts strictly and round-trips unchanged; only an invalid one falls back to
    // the lossy form.
    auto text = [](std::string_view bytes) {
        auto strict = Cp932ToUtf8(bytes);
        return strict ? *strict : Cp932ToUtf8Lossy(bytes);
    };
    return {text(parts[0]), text(parts[1]), text(parts[2]), text(parts[3]), text(parts[4])};
}

std::optional<AddressEntryProblem> CheckAddressEntry(const AddressEntry& entry) {
    auto fields = Fields(entry);
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string bytes;
        if (auto why = EncodeField(*fields[i], bytes)) return AddressEntryProblem{i, *why};
        // The limit applies to the CP932 bytes, not the UTF-8 ones. Fifteen two-byte characters
        // make a 30-byte name, which is accepted; a sixteenth gives kTooLong.
        if (bytes.size() > kAddressFieldLimits[i]) return AddressEntryProblem{i, AddressFieldProblem::kTooLong};
    }
    return std::nullopt;
}

int AddressBook::Load(const std::string& path) {
    entries_.clear();
    changed_ = false;
    complete_ = true;
    struct stat st {};
    // An empty path or an lstat ENOENT counts as missing. The book is then empty but complete, so
    // Write may create the file. Other lstat failures fall through to Open.
    if (path.empty() || (lstat(path.c_str(), &st) != 0 && errno == ENOENT)) {
        return kAddressBookMissing;
    }
    InFile in;
    if (!in.Open(path)) {
        complete_ = false;
        return kAddressBookCannotOpen;
    }
    LineReader reader(in, kMaxAddressLine);
    std::string line;
    for (;;) {
        LineReader::Status status = reader.Next(line);
        if (status == LineReader::Status::End) break;
        if (status == LineReader::Status::Failed) {
            complete_ = false;
            // The entries read before the failure stay in the list, but `complete_` is false.
            return kAddressBookReadFailed;
        }
        // The check comes after a line was read, so only a 1001st line marks the book incomplete.
        // A file of exactly 1000 lines reaches End and stays complete.
        if (entries_.size() == kMaxAddressEntries) {
            complete_ = false;
            break;
        }
        // A line cut at kMaxAddressLine is still kept as an entry, but the book can no longer be
        // written.
        if (reader.LastCut()) complete_ = false;
        entries_.push_back(SplitAddressLine(line));
    }
    return kAddressBookOk;
}

int AddressBook::Write(const std::string& path, AddressBookWriteError* error) const {
    using Cause = AddressBookWriteError::Cause;
    if (!complete_) {
        if (error) error->cause = Cause::kIncomplete;
        return kAddressBookIncomplete;
    }
    if (path.empty()) {
        if (error) error->cause = Cause::kNoHomeDir;
        return kAddressBookCannotOpen;
    }
    // All entries are encoded into one buffer before the file is touched, so a refused entry
    // leaves the file as it was.
    std::string bytes;
    for (const AddressEntry& entry : entries_) {
        auto fields = Fields(entry);
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string field;
            if (auto why = EncodeField(*fields[i], field)) {
                if (error) *error = {Cause::kEntry, entry.name, {i, *why}, {}};
                return kAddressBookCannotOpen;
            }
            if (i > 0) bytes += ',';
            bytes += field;
        }
        // Every entry, the last included, ends in CR LF; an empty list writes an empty file.
        bytes += "\r\n";
    }
    std::string system;
    if (!ReplaceFile(path, bytes, 0600, &system)) {
        if (error) *error = {Cause::kFile, {}, {}, system};
        return kAddressBookCannotOpen;
    }
    return kAddressBookOk;
}

size_t AddressBook::InsertInOrder(const AddressEntry& entry) {
    // Before the first entry whose name is greater, so after every equal one.
    const std::string key = SortKey(entry.name);
    // This is a linear scan that recomputes each name's key. With names "A","B","B","C", inserting
    // "B" finds "C" first greater at index 3, so the new entry goes to index 3.
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const AddressEntry& e) {
        return ByteLess(key, SortKey(e.name));
    });
    at = entries_.insert(at, entry);
    changed_ = true;
    return static_cast<size_t>(at - entries_.begin());
}

int AddressBook::Add(const AddressEntry& entry) {
    // Checks run in this order: empty first, then full, then invalid. A non-negative result is the
    // new index.
    if (entry.IsEmpty()) return kAddressEditEmpty;
    if (Full()) return kAddressBookFull;
    if (CheckAddressEntry(entry)) return kAddressEntryInvalid;
    return static_cast<int>(InsertInOrder(entry));
}

int AddressBook::Change(size_t index, const AddressEntry& entry) {
    if (entry.IsEmpty()) return kAddressEditEmpty;
    if (CheckAddressEntry(entry)) return kAddressEntryInvalid;
    // On an empty book `index` is ignored. Full is not checked here, since erase and insert keep
    // the size.
    if (entries_.empty()) return static_cast<int>(InsertInOrder(entry));
    if (index >= entries_.size()) return kAddressNoSuchEntry;
    // The old entry is erased first so that it does not take part in finding the new position.
    entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(index));
    return static_cast<int>(InsertInOrder(entry));
}

bool AddressBook::Remove(size_t index) {
    // Refuses an out-of-range index and the only remaining entry; `changed_` is left alone on
    // refusal.
    if (entries_.size() <= 1 || index >= entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(index));
    changed_ = true;
    return true;
}

}  // namespace orvekan
