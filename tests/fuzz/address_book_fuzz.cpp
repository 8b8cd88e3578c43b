// libFuzzer target: arbitrary bytes as the address book file, read by the address book and by
// the look-up of a correspondent. Must hold for every input: no crash or sanitizer report,
// nothing written by loading, at most 1000 entries, the look-up agreeing with the loaded book,
// and a book that, once written, loads back to the same entries.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "store/address_book.h"
#include "store/correspondents.h"

using namespace orvekan_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClearScratch();
    const std::string path = orvekan::AddressBookPath(ScratchDir());
    WriteBytes(path, data, size);

    orvekan::AddressBook book;
    const int status = book.Load(path);
    Check(status == orvekan::kAddressBookOk, "a readable address book did not load");
    Check(Names(ScratchDir()) == std::set<std::string>{"addbook.csv"}, "loading wrote a file");
    Check(book.Size() <= orvekan::kMaxAddressEntries, "more entries than the book holds");
    if (!book.Complete()) return 0;

    // The look-up reads the same file line by line and must find what the book holds first.
    if (book.HasEntries()) {
        const std::string wanted = book.Entries().back().publicPassword;
        std::string name;
        for (const orvekan::AddressEntry& e : book.Entries()) {
            if (e.publicPassword == wanted) {
                name = e.name;
                break;
            }
        }
        const orvekan::Correspondent found = orvekan::FindCorrespondent(ScratchDir(), wanted);
        Check(found.name == name, "the look-up and the book disagree");
    }

    // Entries holding U+FFFD or over-long fields are refused by the writer: no round trip.
    const std::string copy = ScratchDir() + "copy.csv";
    if (book.Write(copy) != orvekan::kAddressBookOk) return 0;
    orvekan::AddressBook again;
    Check(again.Load(copy) == orvekan::kAddressBookOk, "a written address book does not load");
    Check(again.Entries() == book.Entries(), "a written address book loads other entries");
    return 0;
}
