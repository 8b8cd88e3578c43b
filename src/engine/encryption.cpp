#include "engine/pipelines.h"

#include <ctime>

#include "archiver/lha_writer.h"
#include "archiver/unnamed_temp.h"
#include "common/byte_order.h"
#include "common/dos_time.h"
#include "common/file_io.h"
#include "common/file_snapshot.h"
#include "common/file_system_calls.h"
#include "engine/armour.h"
#include "engine/chunk_cipher.h"
#include "engine/container_encoder.h"
#include "engine/staged_output.h"
#include "engine/wrapping.h"

namespace orvekan {
namespace {

// The archive's level-2 header holds 32-bit sizes.
constexpr int64_t kLargestCompressible = 0xFFFFFFFF;

// With compression the bar's first four fifths are the packing (much the slower part), the
// rest the cipher; without it the cipher is all of it.
constexpr uint64_t kPackingShare = 4;
constexpr uint64_t kShares = 5;

bool Stopped(const PipelineContext& context) {
    return context.cancel != nullptr && context.cancel->load(std::memory_order_relaxed);
}

EncryptStatus CreateFailure(const StagedOutput& output) {
    return output.DiskFull() ? EncryptStatus::kDiskFull : EncryptStatus::kCannotCreate;
}

EncryptStatus WriteFailure(const StagedOutput& output) {
    return output.DiskFull() || IsDiskFullError(output.file().Error())
               ? EncryptStatus::kDiskFull
               : EncryptStatus::kCannotCreate;
}

}  // namespace

EncryptStatus EncryptFile(const PipelineContext& context, const EncryptRequest& request) {
    const std::string& inputPath = request.inputPath;
    const std::string& binaryPath = request.binaryPath;
    const std::string& textPath = request.textPath;
    const std::string& title = request.title;
    const std::string& fromName = request.fromName;
    const std::string& toName = request.toName;
    const std::string& toPublicPassword = request.toPublicPassword;
    const bool compress = request.compress;
    const time_t now = context.testSeam.now.value_or(time(nullptr));
    const ContainerHeader header =
        EncryptionHeader(inputPath, title, fromName, toName, toPublicPassword,
                         request.signerPublicPassword, compress, now);
    WorkBuffer work{};
    const int fileDateTimeOffset = BuildHeaderBlock(header, work);
    if (fileDateTimeOffset < 0) return EncryptStatus::kHeaderInvalid;

    InFile input;
    if (!input.Open(inputPath)) return EncryptStatus::kCannotOpen;
    input.ExpectSequentialReading();
    const std::optional<FileSnapshot> before = FileSnapshot::Of(input.Descriptor());
    if (!before) return EncryptStatus::kCannotOpen;
    // The armour's heading is checked before anything is written.
    StagedOutput text;
    ArmourWriter armour(text.file());
    if (!textPath.empty() && !armour.Begin(ArmourHeading(title, toName, fromName), now)) {
        return EncryptStatus::kHeaderInvalid;
    }

    // A compressed payload is packed under its stored name into a file without a name, which
    // vanishes with the run whatever happens: in memory for a small file (an archive is never
    // larger than its input plus a header), else in the data folder. The header's date is then
    // the archive's: now.
    InFile* payload = &input;
    int32_t fileDateTime = FileDosDateTime(input.Descriptor());
    UnnamedTempFile archive;
    InFile packedInput;
    if (compress) {
        if (input.Size() > kLargestCompressible) return EncryptStatus::kTooLargeToCompress;
        if (!archive.Create(context.programDir, static_cast<uint64_t>(input.Size()))) {
            return EncryptStatus::kCannotCreate;
        }
        OutFile packing;
        if (!packing.CreateOnDescriptor(archive.Descriptor())) return EncryptStatus::kCannotCreate;
        WorkControl control{context.cancel, {}};
        if (context.progress) {
            control.progress = [&](uint64_t done, uint64_t total) {
                context.progress(done * kPackingShare, total * kShares);
            };
        }
        const LhaStatus packed = PackFileInto(packing, inputPath, header.sourceName, control);
        if (packed.error == LhaError::Cancelled) return EncryptStatus::kCancelled;
        if (!packed.ok()) {
            return IsDiskFullError(packing.Error()) ? EncryptStatus::kDiskFull : EncryptStatus::kCompressFailed;
        }
        if (!packedInput.OpenDescriptor(archive.Descriptor())) return EncryptStatus::kCannotOpen;
        payload = &packedInput;
        fileDateTime = TimeToDosDateTime(now);
    }
    StoreLe32(work.data() + fileDateTimeOffset, static_cast<uint32_t>(fileDateTime));

    StagedOutput binary;
    if (!binaryPath.empty() && !binary.Create(binaryPath)) return CreateFailure(binary);
    if (!textPath.empty() && !text.Create(textPath)) return CreateFailure(text);

    const BaseKey key = context.testSeam.baseKey.value_or(DrawBaseKey());
    ChunkCipher cipher(context.threads);
    // A stop is seen once per cipher batch, where the output is handed on; the staged outputs
    // and the packed payload vanish when this function returns.
    const ContainerSink sink = [&](const uint8_t* data, size_t n) {
        if (Stopped(context)) return false;
        if (!binaryPath.empty() && !binary.file().Write(data, n)) return false;
        if (!textPath.empty()) {
            armour.Write(data, n);
            if (text.file().Failed()) return false;
        }
        return true;
    };
    BatchDone done;
    const int64_t payloadSize = payload->Size();
    if (context.progress) {
        const uint64_t inputSize = static_cast<uint64_t>(input.Size());
        done = [&, inputSize](uint64_t bytes) {
            if (!compress || payloadSize <= 0) {
                context.progress(bytes, static_cast<uint64_t>(payloadSize));
                return;
            }
            const double part = static_cast<double>(bytes) / static_cast<double>(payloadSize);
            const uint64_t share = static_cast<uint64_t>(part * static_cast<double>(inputSize));
            context.progress(inputSize * kPackingShare + share, inputSize * kShares);
        };
    }
    const int status = EncodeContainer(*payload, work, key, WrapKey(toPublicPassword), cipher, sink, done);
    if (status != 0 && Stopped(context)) return EncryptStatus::kCancelled;
    if (status == -2) {
        // The sink failed: a full disk is told as such.
        if (binary.file().Failed() && IsDiskFullError(binary.file().Error())) return EncryptStatus::kDiskFull;
        if (text.file().Failed() && IsDiskFullError(text.file().Error())) return EncryptStatus::kDiskFull;
    }
    if (status != 0) return static_cast<EncryptStatus>(status);
    if (!textPath.empty() && !armour.Finish()) return WriteFailure(text);
    // Both outputs complete and on the disk before either takes its final name.
    if (!binaryPath.empty() && !binary.Close()) return WriteFailure(binary);
    if (!textPath.empty() && !text.Close()) return WriteFailure(text);
    if (!binaryPath.empty() && !binary.Commit()) return WriteFailure(binary);
    if (!textPath.empty() && !text.Commit()) return WriteFailure(text);
    // The outputs stay; but one made from a file that changed while it was read may hold
    // neither version, so that file is kept and the caller tells the person.
    const bool unchanged = before->Unchanged(input.Descriptor(), inputPath);
    input.Close();
    return unchanged ? EncryptStatus::kOk : EncryptStatus::kInputChanged;
}

}  // namespace orvekan
