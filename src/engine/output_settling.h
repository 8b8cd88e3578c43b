// Where an output goes: the one place that decides whether an output path may be written.
//
// An output must never be the file it is made from: writing it would destroy the input, and a
// later "delete the input" would then shred the only copy left. Files are compared by identity
// (device and inode), never by the text of their paths, so "memo.TXT" and "/home/u/memo.TXT",
// a symbolic link and a hard link are all caught. A clash with another existing file is settled
// with the person: overwrite, or take the first free numbered name N0 .. N9.
#pragma once

#include <span>
#include <string>

#include "common/user_prompt.h"

namespace orvekan {

// True when both paths name the same file: same device and inode; for a path that does not
// exist yet, its canonical folder plus its name (a dangling symbolic link is followed to the
// file it would create).
bool SameFile(const std::string& a, const std::string& b);

enum class OutputRefusal {
    kNone,
    kDeclined,    // Cancel, or all ten numbered names taken
    kSameAsInput  // the output would be (one of) the run's input(s); nothing was asked
};

struct SettledOutput {
    std::string path;      // empty when refused
    std::string base;      // the base name finally used (the encryption screen's LastBaseName)
    bool renamed = false;  // a numbered name was accepted (RenameOnExtract)
    OutputRefusal refusal = OutputRefusal::kNone;
};

// Encryption side: directory + base(sourceName) + extension, where the base is the name part
// without its last extension, its first "~" removed, cut to 70 CP932 bytes. Refuses an output
// that is the same file as `inputPath` before asking anything, then settles a clash through
// `prompt`.
SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension, const std::string& inputPath,
                                     UserPrompt& prompt);

// Decryption side, for the source name from a received header; `inputPath` is the container.
// A name that would be the folder itself or its parent is refused (kDeclined). A name beginning
// with "." (".bashrc", ".profile") replaces an existing file only on the person's own answer:
// that question is marked so that a standing "yes to all" does not cover it.
SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& inputPath, UserPrompt& prompt);

// The same, for a run over several inputs: the output may be none of `inputPaths` (a run that
// wrote over an input it has not read yet would lose it).
SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension,
                                     std::span<const std::string> inputPaths, UserPrompt& prompt);
SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     std::span<const std::string> inputPaths, UserPrompt& prompt);

}  // namespace orvekan
