// Where an output goes: the one place that decides whether an output path may be written.
//
// An output must never be the file it is made from: writing it would destroy the input, and a
// later "delete the input" would then shred the only copy left. Files are compared by identity
// (device and inode), never by the text of their paths, so "memo.TXT" and "/home/u/memo.TXT",
// a symbolic link and a hard link are all caught. An output the same run has already written is
// never overwritten: the new one takes the first free numbered name N0 .. N9 and the person is
// told. A clash with another existing file is settled with the person: overwrite, or take the
// first free numbered name.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/person_questions.h"
#include "engine/run_outputs.h"

namespace orvekan {

// True when both paths name the same file: same device and inode; for a path that does not
// exist yet, its canonical folder plus its name (a dangling symbolic link is followed to the
// file it would create).
bool SameFile(const std::string& a, const std::string& b);

// The canonical form of a path: its folder resolved (a dangling symbolic link followed to the
// name it would create), its name kept. Nullopt when the folder does not exist.
std::optional<std::string> CanonicalOutputPath(const std::string& path);

enum class OutputRefusal {
    kNone,
    kDeclined,    // Cancel, or all ten numbered names taken
    kSameAsInput,  // the output would be (one of) the run's input(s); nothing was asked
    kHiddenName    // a received name of a hidden file, and the person did not agree to it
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
// `questions`.
SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension, const std::string& inputPath,
                                     PersonQuestions& questions);

// Decryption side, for the source name from a received header; `inputPath` is the container.
// Control characters in the name become "_", so that the name printed is the name written. A
// name that would be the folder itself or its parent is refused (kDeclined). A name beginning
// with "." (".bashrc", ".profile") is used only on the person's own answer, whether or not such
// a file exists: those questions are marked so that a standing "yes to all" does not cover
// them.
SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& inputPath, PersonQuestions& questions);

// An output of exactly `name` in `directory`, a name made from the person's own file (such as
// "memo.txt.age"): settled like the others, without the rules for a received name.
SettledOutput SettleNamedOutput(const std::string& directory, const std::string& name,
                                std::span<const std::string> inputPaths, PersonQuestions& questions,
                                const RunOutputs* made = nullptr);

// The same, for a run over several inputs: the output may be none of `inputPaths` (a run that
// wrote over an input it has not read yet would lose it), and one that would land on an output
// in `made` (written earlier in the same run) takes a numbered name without a question.
SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension,
                                     std::span<const std::string> inputPaths, PersonQuestions& questions,
                                     const RunOutputs* made = nullptr);
SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     std::span<const std::string> inputPaths, PersonQuestions& questions,
                                     const RunOutputs* made = nullptr);

}  // namespace orvekan
