// Output names of the encryption and decryption sides, and how a clash with an existing file is
// settled with the user: overwrite, or take the first free numbered name N0 .. N9.
#pragma once

#include <string>
#include <string_view>

#include "common/user_prompt.h"

namespace orvekan {

// Longest base of a stored or generated name, in CP932 bytes.
constexpr size_t kMaxBaseBytes = 70;

struct SettledName {
    std::string path;      // empty: the user declined, or all ten numbered names are taken
    std::string base;      // the base name finally used
    bool renamed = false;  // a numbered name was accepted
};

// Settles directory + base + ext against existing files (questions through `prompt`).
SettledName SettleOutputName(const std::string& directory, const std::string& base,
                             const std::string& ext, UserPrompt& prompt);

// Encryption side: output path for `source` in `directory` with `extension` (".CRY"/".TXT"):
// the name part without its last extension, its first "~" removed, cut to 70 CP932 bytes
// (never inside a character).
SettledName BuildOutputName(const std::string& directory, const std::string& source,
                            const std::string& extension, UserPrompt& prompt);

// Decryption side: output path for the original file name from a header in `directory`.
// `renameOnExtract` tells whether a numbered name was accepted.
std::string ResolveOutputName(const std::string& directory, const std::string& originalName,
                              UserPrompt& prompt, bool& renameOnExtract);

// The stored name of an input file: its name part with the base cut to 70 CP932 bytes, the
// extension kept.
std::string StoredSourceName(std::string_view inputPath);

}  // namespace orvekan
