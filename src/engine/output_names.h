// Output names of the encryption and decryption sides. The rules that settle a name (same file
// as the input, a clash with an existing file) live in output_settling.h; BuildOutputName and
// ResolveOutputName are the names the screens know them by.
#pragma once

#include <string>
#include <string_view>

#include "engine/output_settling.h"

namespace orvekan {

// Longest base of a stored or generated name, in CP932 bytes.
constexpr size_t kMaxBaseBytes = 70;

// Encryption side: output path for `source` in `directory` with `extension` (".CRY"/".TXT").
inline SettledOutput BuildOutputName(const std::string& directory, const std::string& source,
                                     const std::string& extension, const std::string& inputPath,
                                     UserPrompt& prompt) {
    return SettleEncryptionOutput(directory, source, extension, inputPath, prompt);
}

// Decryption side: output path for the original file name from a header in `directory`;
// `renamed` tells whether a numbered name was accepted (RenameOnExtract).
inline SettledOutput ResolveOutputName(const std::string& directory, const std::string& originalName,
                                       const std::string& inputPath, UserPrompt& prompt) {
    return SettleDecryptionOutput(directory, originalName, inputPath, prompt);
}

// The stored name of an input file: its name part with the base cut to 70 CP932 bytes, the
// extension kept.
std::string StoredSourceName(std::string_view inputPath);

}  // namespace orvekan
