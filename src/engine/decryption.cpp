/*
 * Holds the decryption side. A probe without a password fills a ContainerSummary from a file's
 * header. A run checks the private password against the public one in that header, then streams
 * the container through a ContainerDecoder. The bytes reach the decoder either decoded from the
 * armour or read straight into its batches. The payload goes to a staged output beside the
 * destination. For a compressed container it goes instead to an unnamed temporary archive, whose
 * one entry is then extracted to the destination. Cancellation, progress and a check that the
 * input did not change while it was read cover the whole run.
 */
#include "engine/pipelines.h"

#include <algorithm>
#include <vector>

#include "archiver/lha_extractor.h"
#include "archiver/unnamed_temp.h"
#include "common/dos_time.h"
#include "common/file_io.h"
#include "common/file_name.h"
#include "common/file_snapshot.h"
#include "common/file_system_calls.h"
#include "engine/armour.h"
#include "engine/chunk_cipher.h"
#include "engine/container_decoder.h"
#include "engine/password.h"
#include "engine/staged_output.h"
#include "engine/wrapping.h"

namespace orvekan {
namespace {

constexpr uint64_t kProgressStep = 1024 * 1024;

// A sink failure counts as a full disk when either the staged output or its file reports one,
// otherwise as a failure to create the output.
DecryptStatus WriteFailure(const StagedOutput& output) {
    return output.DiskFull() || IsDiskFullError(output.file().Error()) ? DecryptStatus::kDiskFull
                                                                        : DecryptStatus::kCannotCreate;
}

bool Stopped(const PipelineContext& context) {
    return context.cancel != nullptr && context.cancel->load(std::memory_order_relaxed);
}

// Only these three tags pass the probe; any other one is reported as a bad version even though the
// header was read.
bool AcceptedVersion(const std::string& tag) {
    return tag == "QX:Ver.01.01" || tag == "QX:Ver.01.02" || tag == "QX:Ver.02.01";
}

}  // namespace

ProbeStatus ProbeContainer(const std::string& path, ContainerSummary& summary) {
    // Every field is reset, so nothing from the previous probe survives.
    summary = ContainerSummary{};
    summary.header.sourceName = std::string(PathName(path));
    const int result = ReadContainerHeader(path, summary.header, &summary.key);
    if (result == -1) return ProbeStatus::kCannotOpen;
    if (result != kContainerBinary && result != kContainerText) {
        // Restored in case the failed read changed it.
        summary.header.sourceName = std::string(PathName(path));
        return ProbeStatus::kNotContainer;
    }
    summary.kind = result == kContainerBinary ? kKindBinary : kKindArmoured;
    // A bad version still leaves kind and key filled in.
    return AcceptedVersion(summary.header.versionTag) ? ProbeStatus::kOk : ProbeStatus::kBadVersion;
}

DecryptStatus DecryptContainer(const PipelineContext& context, const DecryptRequest& request) {
    const int kind = request.kind;
    const bool compressed = request.compressed;
    const std::string& inputPath = request.inputPath;
    const std::string& outputPath = request.outputPath;
    const int32_t fileDateTime = request.fileDateTime;
    InFile in;
    if (!in.Open(inputPath)) return DecryptStatus::kCannotOpen;
    in.ExpectSequentialReading();
    const int64_t inputSize = in.Size();
    // The snapshot taken right after opening is what finished compares against.
    const std::optional<FileSnapshot> before = FileSnapshot::Of(in.Descriptor());
    if (!before) return DecryptStatus::kCannotOpen;
    // Told after the output is in place: it stays, but the container that changed while it was
    // read is kept, whatever was asked.
    auto finished = [&](DecryptStatus status) {
        return before->Unchanged(in.Descriptor(), inputPath) ? status : DecryptStatus::kInputChanged;
    };

    // The payload goes beside the output (made when the first byte arrives, so that a file that
    // is no container creates nothing), or for a compressed container into a file without a
    // name, from which its one entry is extracted to the output. That archive is smaller than
    // the container, so a small one stays in memory.
    StagedOutput plain;
    bool plainOpened = false;
    UnnamedTempFile archive;
    OutFile archiveOut;
    if (compressed && (!archive.Create(context.programDir, static_cast<uint64_t>(inputSize)) ||
                       !archiveOut.CreateOnDescriptor(archive.Descriptor()))) {
        return DecryptStatus::kCannotCreate;
    }
    // Creation waits for the first payload byte, or for the end when the payload is empty.
    auto openPlain = [&]() {
        if (!plainOpened) plainOpened = plain.Create(outputPath);
        return plainOpened;
    };
    ChunkCipher cipher(context.threads);
    ContainerDecoder decoder(request.key, WrapKey(request.publicPassword), cipher,
                             [&](const uint8_t* data, size_t n) {
                                 if (compressed) return archiveOut.Write(data, n);
                                 return openPlain() && plain.file().Write(data, n);
                             });

    uint64_t fed = 0;
    // A compressed container's bar is half deciphering, half extracting.
    const uint64_t scale = compressed ? 2 : 1;
    auto report = [&](uint64_t done, uint64_t total) {
        // Capped because the armour estimate can fall short of the bytes decoded. For a compressed
        // container the total is doubled, so deciphering fills only the first half of the bar.
        if (context.progress) context.progress(std::min(done, total), total * scale);
    };
    if (kind == kKindArmoured) {
        // The armour's lines carry 45 bytes in 62 characters.
        const uint64_t estimate = static_cast<uint64_t>(inputSize) / 62 * 45;
        uint64_t reported = 0;
        const int status = DecodeArmour(in, [&](const uint8_t* data, size_t n) {
            // Returning false stops DecodeArmour; the flag is checked again afterwards to tell a
            // cancellation apart from a failure.
            if (Stopped(context)) return false;
            fed += n;
            // Reported at most once per MiB decoded.
            if (context.progress && fed - reported >= kProgressStep) {
                reported = fed;
                report(fed, estimate);
            }
            return decoder.Feed(data, n);
        });
        if (Stopped(context)) return DecryptStatus::kCancelled;
        if (status != 0) return DecryptStatus::kCannotOpen;
    } else {
        // Read straight into the decoder's batch.
        for (;;) {
            if (Stopped(context)) return DecryptStatus::kCancelled;
            const std::span<uint8_t> room = decoder.Room();
            const size_t n = in.Read(room.data(), room.size());
            if (in.Failed()) return DecryptStatus::kCannotOpen;
            // Stops at the end of the file, or when the decoder refuses the bytes (no magic, or
            // the sink failed); Finish tells which.
            if (n == 0 || !decoder.Added(n)) break;
            fed += n;
            report(fed, static_cast<uint64_t>(inputSize));
        }
    }
    DecryptStatus status = DecryptStatus::kOk;
    // kTampered still goes on to keep the output, and the status is passed to the caller.
    switch (decoder.Finish()) {
        case ContainerDecoder::Result::kOk: status = DecryptStatus::kOk; break;
        case ContainerDecoder::Result::kTampered: status = DecryptStatus::kTampered; break;
        case ContainerDecoder::Result::kNotContainer: return DecryptStatus::kNotContainer;
        case ContainerDecoder::Result::kCut: return DecryptStatus::kBadContainer;
        case ContainerDecoder::Result::kSinkFailed:
            if (compressed) return IsDiskFullError(archiveOut.Error()) ? DecryptStatus::kDiskFull : DecryptStatus::kCannotCreate;
            return WriteFailure(plain);
    }
    if (!compressed) {
        // An empty payload never reached the sink, so the output is created here.
        if (!openPlain()) return WriteFailure(plain);
        const time_t modified = DosDateTimeToTime(static_cast<uint32_t>(fileDateTime));
        // -1 means the stored DOS date-time could not be converted, and the file then keeps its
        // current time.
        if (modified != static_cast<time_t>(-1)) plain.SetModificationTime(modified);
        if (!plain.Commit()) return WriteFailure(plain);
        report(fed, fed);
        return finished(status);
    }
    // Closing can still fail on a full disk, which is reported apart from other failures.
    if (!archiveOut.Close()) {
        return IsDiskFullError(archiveOut.Error()) ? DecryptStatus::kDiskFull : DecryptStatus::kCannotCreate;
    }
    // The archive entry carries the plain file's own date, which extraction restores; whatever
    // name it carries, its data goes to the approved output path and nowhere else.
    ExtractOptions options;
    options.control.cancel = context.cancel;
    if (context.progress) {
        options.control.progress = [&](uint64_t done, uint64_t total) {
            if (total == 0) return;
            const double part = static_cast<double>(done) / static_cast<double>(total);
            // Extraction fills the second half of the bar: with 1,000 bytes deciphered and half of
            // the archive extracted, it shows 1,500 of 2,000.
            context.progress(fed + static_cast<uint64_t>(part * static_cast<double>(fed)), fed * 2);
        };
    }
    InFile packed;
    // The archive has no name, so it is read back through its descriptor.
    if (!packed.OpenDescriptor(archive.Descriptor())) return DecryptStatus::kExtractFailed;
    const LhaStatus extracted = ExtractOnlyFile(packed, outputPath, options);
    if (extracted.error == LhaError::Cancelled) return DecryptStatus::kCancelled;
    if (extracted.error == LhaError::DiskFull) return DecryptStatus::kDiskFull;
    if (!extracted.ok()) return DecryptStatus::kExtractFailed;
    if (context.progress) context.progress(fed * 2, fed * 2);
    return finished(status);
}

DecryptionRun RunDecryption(const PipelineContext& context, const ContainerSummary& summary,
                            int& passwordFailures,
                            const std::string& inputPath, const std::string& outputPath,
                            const std::string& privatePassword) {
    DecryptionRun run;
    if (inputPath.empty() || outputPath.empty()) {
        run.status = RunStatus::kMissingPath;
        return run;
    }
    // The private password must derive exactly the public password stored in the header and must
    // have the fixed length.
    if (DerivePassword(0, privatePassword) != summary.header.toPublicPassword ||
        privatePassword.size() != kPasswordLength) {
        run.passwordRejected = true;
        // Each fifth wrong password in a row asks for the screen to be cleared and starts the
        // count again.
        if (++passwordFailures >= 5) {
            run.clearScreen = true;
            passwordFailures = 0;
        }
        run.status = RunStatus::kWrongPassword;
        return run;
    }
    // A correct password resets the count of failures.
    passwordFailures = 0;
    run.status = RunStatus::kRan;
    run.decryptStatus =
        DecryptContainer(context, {.kind = summary.kind,
                                   .compressed = summary.header.compressed,
                                   .inputPath = inputPath,
                                   .outputPath = outputPath,
                                   .publicPassword = summary.header.toPublicPassword,
                                   .key = summary.key,
                                   .fileDateTime = summary.header.fileDateTime});
    return run;
}

}  // namespace orvekan
