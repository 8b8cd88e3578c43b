// The two work files through which mail text meets the engine, in the program's data folder:
// "mailtmp.txt" holds the plain text, "mailcry.txt" the cipher text, each only for the length
// of one operation.
#pragma once

#include <string>

namespace orvekan {

class UiSeam;

constexpr const char* kMailPlainFile = "mailtmp.txt";
constexpr const char* kMailCipherFile = "mailcry.txt";

std::string MailPlainPath();
std::string MailCipherPath();

// Destroys both work files (those that exist) with the program's secure deletion. A file that
// stays behind is reported: it may hold the plain text of a mail.
void WipeMailWorkFiles(UiSeam& seam);
// The same for the cipher text file alone.
void WipeMailCipherFile(UiSeam& seam);

}  // namespace orvekan
