/*
 * Runs whole-file age encryption and decryption, and the quick checks made on an age file before
 * opening it. RunAgeFile opens the input, takes a snapshot of it and reports zero progress. Inside
 * WriteStaged it then hands the direction's callback a source, a sink into the staged file and
 * stream options. WriteStaged commits the staged file only on success and then compares the input
 * with its snapshot. StreamOptions ties the context's cancel flag and progress callback to the
 * stream's batches. RecogniseAgeFile and ProbeAgeFile only read the start or the header and stage
 * no output.
 */
#include "engine/age_pipelines.h"

#include <optional>

#include "common/file_io.h"
#include "common/file_name.h"
#include "common/file_snapshot.h"
#include "common/file_system_calls.h"
#include "engine/age_armour.h"
#include "engine/staged_output.h"

namespace orvekan {
namespace {

// The progress callback captures context and source by reference, so these options must not
// outlive the RunAgeFile call that builds them.
AgeStreamOptions StreamOptions(const PipelineContext& context, const AgeFileSource& source,
                               uint64_t total) {
    AgeStreamOptions options;
    options.threads = context.threads;
    if (context.cancel) {
        options.cancelled = [flag = context.cancel]() {
            // Relaxed order suffices because only the flag's own value is read; no other data is
            // read through it.
            return flag->load(std::memory_order_relaxed);
        };
    }
    if (context.progress) {
        options.onBatch = [&context, &source, total]() {
            // Reports bytes consumed from the input against the input's size, not bytes written.
            context.progress(source.consumed(), total);
        };
    }
    return options;
}

AgeSink FileSink(OutFile& out) {
    return [&out](const uint8_t* data, size_t n) { return out.Write(data, n); };
}

AgeStatus WriteFailure(const StagedOutput& output) {
    // Either sign of a full disk gives kDiskFull; any other write error gives kWriteFailed.
    return output.DiskFull() || IsDiskFullError(output.file().Error()) ? AgeStatus::kDiskFull
                                                                        : AgeStatus::kWriteFailed;
}

// Writes through `run` into a staged output, committed only on kOk; an input that changed while
// it was read (`in`, opened at `before`) leaves the output in place and says so.
template <typename Run>
AgeStatus WriteStaged(const InFile& in, const std::string& inputPath, const FileSnapshot& before,
                      const std::string& outputPath, const Run& run) {
    StagedOutput output;
    if (!output.Create(outputPath)) {
        return output.DiskFull() ? AgeStatus::kDiskFull : AgeStatus::kCannotCreate;
    }
    AgeStatus status = run(output.file());
    // A sink failure can come back from the run as kOk or kWriteFailed; the file's own state then
    // picks the write status. Other failures, such as kNoMatch, are kept as they are.
    if ((status == AgeStatus::kOk || status == AgeStatus::kWriteFailed) && output.file().Failed()) {
        status = WriteFailure(output);
    }
    if (status != AgeStatus::kOk) {
        output.Discard();
        return status;
    }
    // A failed commit is reported as a write failure, with the same disk-full distinction.
    if (!output.Commit()) return WriteFailure(output);
    // Checked after the commit: a changed input leaves the committed output in place and returns
    // kInputChanged.
    return before.Unchanged(in.Descriptor(), inputPath) ? AgeStatus::kOk : AgeStatus::kInputChanged;
}

// Opens `inputPath`, reports the start, and runs `run(source, sink, options)` into a staged
// `outputPath`: the frame both directions share.
template <typename Run>
AgeStatus RunAgeFile(const PipelineContext& context, const std::string& inputPath,
                     const std::string& outputPath, Run run) {
    // A stop asked for before the run began: nothing is opened or staged.
    if (context.cancel && context.cancel->load(std::memory_order_relaxed)) {
        return AgeStatus::kCancelled;
    }
    InFile in;
    if (!in.Open(inputPath)) return AgeStatus::kCannotOpen;
    const std::optional<FileSnapshot> before = FileSnapshot::Of(in.Descriptor());
    if (!before) return AgeStatus::kCannotOpen;
    const int64_t size = in.Size();
    // A negative size is treated as 0 for the progress total.
    const uint64_t total = size > 0 ? static_cast<uint64_t>(size) : 0;
    AgeFileSource source(in);
    // This first progress call comes before the staged output is created.
    if (context.progress) context.progress(0, total);
    return WriteStaged(in, inputPath, *before, outputPath, [&](OutFile& out) {
        return run(source, FileSink(out), StreamOptions(context, source, total));
    });
}

}  // namespace

AgeStatus EncryptAgeFile(const PipelineContext& context, const AgeEncryptFileRequest& request) {
    return RunAgeFile(context, request.inputPath, request.outputPath,
                      [&](AgeFileSource& source, const AgeSink& sink, const AgeStreamOptions& options) {
                          return EncryptAge(source, request.encryption, sink, options);
                      });
}

AgeStatus DecryptAgeFile(const PipelineContext& context, const AgeDecryptFileRequest& request) {
    return RunAgeFile(context, request.inputPath, request.outputPath,
                      [&](AgeFileSource& source, const AgeSink& sink, const AgeStreamOptions& options) {
                          return DecryptAge(source, AgeForm::kAuto, request.identities, sink, options);
                      });
}

std::string AgePlainName(const std::string& path) {
    std::string name(PathName(path));
    // More than four characters are needed, so a name of just ".age" gets ".out" instead of
    // becoming empty. Example: "Report.AGE" gives "Report", and "notes.txt" gives "notes.txt.out".
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == ".age") return name.substr(0, name.size() - 4);
    }
    return name + ".out";
}

AgeFileKind RecogniseAgeFile(const std::string& path) {
    InFile in;
    if (!in.Open(path)) return AgeFileKind::kNotAge;
    // Enough for the version line or, after some blank lines, the armour's first line.
    char start[256];
    const size_t got = in.Read(start, sizeof start);
    const std::string_view text(start, got);
    // Matches kAgeMagic rather than the full version line, so any version reads as binary here.
    if (text.starts_with(kAgeMagic)) return AgeFileKind::kBinary;
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Spaces, tabs and line ends at the start are skipped before looking for the armour's opening
    // line.
    if (first != std::string_view::npos && text.substr(first).starts_with(kAgeArmourBegin)) {
        return AgeFileKind::kArmoured;
    }
    return AgeFileKind::kNotAge;
}

AgeStatus ProbeAgeFile(const std::string& path, const AgeIdentities* identities,
                       AgeFileSummary& summary) {
    summary = AgeFileSummary{};
    InFile in;
    if (!in.Open(path)) return AgeStatus::kCannotOpen;
    AgeFileSource source(in);
    AgeFileFacts facts;
    const AgeStatus status = ReadAgeFacts(source, AgeForm::kAuto, facts);
    // Set even when reading fails, so a caller learns the form of a file whose header is broken.
    summary.armoured = facts.armoured;
    if (status != AgeStatus::kOk) return status;
    summary.recipients = facts.header.stanzas.size();
    summary.passphrase = HasPassphraseStanza(facts.header.stanzas);
    if (identities && !identities->keys.empty()) {
        // Only the keys are copied, so a probe runs no scrypt work even when passphrases were
        // given.
        AgeIdentities keysOnly;
        keysOnly.keys = identities->keys;
        AgeFileKey fileKey;
        // Both the unwrap and the header MAC must succeed. A header that UnwrapFileKey rejects
        // still lets the probe return kOk, with forIdentity false.
        summary.forIdentity = UnwrapFileKey(facts.header.stanzas, keysOnly, fileKey) ==
                                  AgeStatus::kOk &&
                              AgeHeaderMacMatches(facts.header, fileKey);
    }
    return AgeStatus::kOk;
}

}  // namespace orvekan
