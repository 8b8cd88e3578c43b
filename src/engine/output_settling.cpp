#include "engine/output_settling.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "common/cp932.h"
#include "common/display_text.h"
#include "common/file_io.h"
#include "common/file_name.h"
#include "engine/output_names.h"

namespace orvekan {
namespace {

// Follows a chain of symbolic links whose end does not exist, so that the name a write would
// create is compared rather than the link. Gives up (keeps the last name) after 40 links, as
// the kernel does.
std::string FollowDanglingLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0) return path;
        target.resize(static_cast<size_t>(n));
        path = target.front() == '/' ? target : std::string(PathDir(path)) + target;
    }
    return path;
}

bool SameAsAny(const std::string& candidate, std::span<const std::string> inputs) {
    for (const std::string& input : inputs) {
        if (SameFile(candidate, input)) return true;
    }
    return false;
}

SettledOutput Refused(OutputRefusal why) {
    SettledOutput result;
    result.refusal = why;
    return result;
}

SettledOutput Accepted(std::string path, std::string base, bool renamed) {
    return SettledOutput{std::move(path), std::move(base), renamed, OutputRefusal::kNone};
}

// The first free numbered name base0 .. base9 + ext: one that exists (which an input does) or
// that the run has made is skipped. Empty when all ten are taken.
std::string FirstFreeNumbered(const std::string& directory, const std::string& base, const std::string& ext,
                              const RunOutputs* made) {
    for (int n = 0; n <= 9; ++n) {
        const std::string numbered = base + std::to_string(n);
        const std::string path = directory + numbered + ext;
        if (FileExists(path) || (made && made->Holds(path))) continue;
        return numbered;
    }
    return {};
}

// directory + base + ext against the run's inputs, the run's outputs and the existing files.
// `personOnly` marks the overwrite question as one that only the person may answer.
SettledOutput Settle(const std::string& directory, const std::string& base, const std::string& ext,
                     std::span<const std::string> inputs, bool personOnly, const RunOutputs* made,
                     PersonQuestions& questions) {
    const std::string candidate = directory + base + ext;
    // Before any question: an output that is an input is refused whatever the answers would be.
    if (SameAsAny(candidate, inputs)) return Refused(OutputRefusal::kSameAsInput);
    if (made && made->Holds(candidate)) {
        // Written by this run a moment ago: never offered for overwriting, whatever a standing
        // answer would say. The person learns where the output went instead.
        const std::string numbered = FirstFreeNumbered(directory, base, ext, made);
        if (numbered.empty()) return Refused(OutputRefusal::kDeclined);
        questions.Ask({.kind = PersonQuestionKind::kRenamedAfterOwnOutput,
                       .name = base + ext,
                       .numbered = numbered + ext,
                       .personOnly = false});
        return Accepted(directory + numbered + ext, numbered, true);
    }
    if (!FileExists(candidate)) return Accepted(candidate, base, false);
    if (questions.Ask(
            {.kind = PersonQuestionKind::kOverwrite, .name = base + ext, .numbered = {}, .personOnly = personOnly})) {
        return Accepted(candidate, base, false);
    }
    const std::string numbered = FirstFreeNumbered(directory, base, ext, made);
    if (numbered.empty()) return Refused(OutputRefusal::kDeclined);
    if (!questions.Ask({.kind = PersonQuestionKind::kTakeNumbered,
                        .name = base + ext,
                        .numbered = numbered + ext,
                        .personOnly = false})) {
        return Refused(OutputRefusal::kDeclined);
    }
    return Accepted(directory + numbered + ext, numbered, true);
}

}  // namespace

std::optional<std::string> CanonicalOutputPath(const std::string& path) {
    const std::string followed = FollowDanglingLinks(path);
    std::string dir(PathDir(followed));
    if (dir.empty()) dir = ".";
    char resolved[PATH_MAX];
    if (!::realpath(dir.c_str(), resolved)) return std::nullopt;
    return WithTrailingSlash(resolved) + std::string(PathName(followed));
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool aExists = ::stat(a.c_str(), &sa) == 0;
    const bool bExists = ::stat(b.c_str(), &sb) == 0;
    if (aExists && bExists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (aExists || bExists) return false;
    const auto ca = CanonicalOutputPath(a);
    const auto cb = CanonicalOutputPath(b);
    return ca && cb && *ca == *cb;
}

SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension,
                                     std::span<const std::string> inputPaths, PersonQuestions& questions,
                                     const RunOutputs* made) {
    std::string base(PathBase(sourceName));
    if (size_t tilde = base.find('~'); tilde != std::string::npos) base.erase(tilde, 1);
    base = Utf8TruncateToCp932Bytes(base, kMaxBaseBytes);
    return Settle(WithTrailingSlash(directory), base, extension, inputPaths, false, made, questions);
}

SettledOutput SettleEncryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& extension, const std::string& inputPath,
                                     PersonQuestions& questions) {
    return SettleEncryptionOutput(directory, sourceName, extension, std::span(&inputPath, 1), questions);
}

SettledOutput SettleNamedOutput(const std::string& directory, const std::string& name,
                                std::span<const std::string> inputPaths, PersonQuestions& questions,
                                const RunOutputs* made) {
    const std::string_view own = PathName(name);
    if (own.empty() || own == "." || own == "..") return Refused(OutputRefusal::kDeclined);
    return Settle(WithTrailingSlash(directory), std::string(PathBase(own)), std::string(PathExt(own)), inputPaths,
                  false, made, questions);
}

SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     std::span<const std::string> inputPaths, PersonQuestions& questions,
                                     const RunOutputs* made) {
    // The name comes from a received header: what a terminal would show escaped is replaced, so
    // that the name the person reads is the name on the disk.
    const std::string name = ReplaceEscaped(PathName(sourceName), '_');
    // One that would name the folder itself or its parent is never used.
    if (name.empty() || name == "." || name == "..") return Refused(OutputRefusal::kDeclined);
    const std::string folder = WithTrailingSlash(directory);
    const std::string base(PathBase(name));
    const std::string ext(PathExt(name));
    // A hidden file is usually a configuration file of the person's programs, which a new one
    // can change as much as a replaced one (".bash_aliases" is run by the next shell): only the
    // person may agree to it, never a blanket "yes".
    const bool hidden = name.front() == '.';
    if (hidden) {
        if (SameAsAny(folder + name, inputPaths)) return Refused(OutputRefusal::kSameAsInput);
        if (!questions.Ask(
                {.kind = PersonQuestionKind::kHiddenName, .name = name, .numbered = {}, .personOnly = true})) {
            return Refused(OutputRefusal::kHiddenName);
        }
    }
    return Settle(folder, base, ext, inputPaths, hidden, made, questions);
}

SettledOutput SettleDecryptionOutput(const std::string& directory, const std::string& sourceName,
                                     const std::string& inputPath, PersonQuestions& questions) {
    return SettleDecryptionOutput(directory, sourceName, std::span(&inputPath, 1), questions);
}

}  // namespace orvekan
