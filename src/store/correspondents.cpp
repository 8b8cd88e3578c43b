/*
 * Scans the address book for the first line whose public password equals the one given and returns
 * that entry's name and mail address. The result is empty when the path is empty, the file cannot
 * be opened or no line matches. Any reader status other than Line ends the search.
 */
#include "store/correspondents.h"

#include "common/file_io.h"
#include "store/address_book.h"
#include "store/line_reader.h"

namespace orvekan {

Correspondent FindCorrespondent(const std::string& homeDir, const std::string& publicPassword) {
    Correspondent found;
    const std::string path = AddressBookPath(homeDir);
    InFile in;
    if (path.empty() || !in.Open(path)) return found;
    LineReader reader(in, AddressBook::kMaxAddressLine);
    std::string line;
    while (reader.Next(line) == LineReader::Status::Line) {
        const AddressEntry entry = SplitAddressLine(line);
        if (entry.publicPassword == publicPassword) {
            found.name = entry.name;
            found.mailAddress = entry.mailAddress;
            return found;
        }
    }
    return found;
}

}  // namespace orvekan
