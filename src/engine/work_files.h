// Work files of the pipelines hold plain or plain-equivalent data (the first layer can be read
// by anyone who has the program), so they are made private to the user before anything is
// written into them.
#pragma once

#include <string>

namespace orvekan {

// The mail editor's two work files in the data folder, whose fixed names the mail editor and
// the send command rely on: the plain text and the cipher text of one operation.
constexpr const char* kMailPlainFile = "mailtmp.txt";
constexpr const char* kMailCipherFile = "mailcry.txt";

// Creates (or truncates) the file with owner-only permissions; a symbolic link at the name is
// refused, never followed. False when the file cannot be made.
bool PrepareWorkFile(const std::string& path);

// Shreds what earlier versions of the program left in the data folder `programDir` (ending in
// "/") after a run that did not end cleanly: "temp.lzh", "temp1.cry", "temp2.cry", the
// extraction folder "extract/" and the mail work files. A symbolic link at one of these names is removed itself, never
// followed. Call while holding the one-instance lock.
void SweepStaleWorkFiles(const std::string& programDir);

}  // namespace orvekan
