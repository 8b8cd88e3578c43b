// The encryption and decryption pipelines: a plain file to a container for a recipient, and a
// received container back to the plain file.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "engine/cipher.h"
#include "engine/container_summary.h"

namespace orvekan {

// Reports how far a long run has come: bytes done of bytes total for the file at hand. Called
// from the thread that runs the pipeline, at most once per buffer; empty when nobody listens.
using ProgressCallback = std::function<void(uint64_t bytesDone, uint64_t bytesTotal)>;

// Test seam: fixes what a run would otherwise take from chance and the clock, so that tests can
// compare whole containers byte for byte.
struct PipelineTestSeam {
    std::optional<BaseKey> baseKey;  // the container's random key
    std::optional<time_t> now;       // the creation time in the header and the armour
};

// Where the pipelines stage what does not fit in memory (files without a name, in
// `programDir`), and who listens to their progress.
struct PipelineContext {
    std::string programDir;  // with a trailing "/"
    ProgressCallback progress;
    // Set by another thread to stop the run: the pipeline gives up within one buffer (also while
    // packing or extracting), removes what it staged and leaves the input as it was.
    const std::atomic<bool>* cancel = nullptr;
    // Threads that encipher and decipher; 0 = one per processor. The bytes never depend on it.
    unsigned threads = 0;
    PipelineTestSeam testSeam{};
};

// Results of EncryptFile. The values are the format's status numbers.
enum class EncryptStatus : int {
    kOk = 0,
    kCannotOpen = -1,    // the input (or an intermediate file) cannot be read
    kCannotCreate = -2,  // an output or work file cannot be written
    kNotContainer = 1,   // the first layer is not a container (cannot happen after writing it)
    kHeaderInvalid = -3,  // a header field cannot be stored (CP932, size)
    kCompressFailed = -9,
    kTooLargeToCompress = -10,  // the archive format holds files up to 4 GiB - 1 byte
    // The outputs are written, but the input changed (size, time or name) while it was read:
    // it is kept, and the outputs may hold neither its old nor its new content.
    kInputChanged = -11,
    kDiskFull = -13,  // the disk or the quota is full; nothing was written
    kCancelled = -20,  // stopped through the context's cancel flag; nothing written
};

// Whether the outputs of a run that ended with `status` are in place.
inline bool OutputsWritten(EncryptStatus status) {
    return status == EncryptStatus::kOk || status == EncryptStatus::kInputChanged;
}

// What to encrypt, for whom, and where to. Texts are UTF-8. Every member has its default, so a
// caller names only what it sets.
struct EncryptRequest {
    std::string inputPath{};
    std::string binaryPath{};  // the binary container; empty: not wanted
    std::string textPath{};    // the armour; empty: not wanted
    std::string title{};
    std::string fromName{};
    std::string toName{};
    std::string toPublicPassword{};
    std::string signerPublicPassword{};  // empty: not signed
    bool compress = false;
};

// Encrypts the request's input for the recipient into its outputs, each committed (see
// common/durable_output.h) before the call returns. The input is never removed here: a caller
// that deletes it does so after kOk, the one status that says the outputs are in place and hold
// the input as it was.
EncryptStatus EncryptFile(const PipelineContext& context, const EncryptRequest& request);

// Results of ProbeContainer.
enum class ProbeStatus : int {
    kOk = 0,
    kCannotOpen = -1,
    kNotContainer = 1,
    kBadVersion = 2,
};

// Reads the header of a candidate file without a password into `summary`.
ProbeStatus ProbeContainer(const std::string& path, ContainerSummary& summary);

// Results of DecryptContainer. The values are the format's status numbers.
enum class DecryptStatus : int {
    kOk = 0,
    kCannotOpen = -1,
    kCannotCreate = -2,
    kNotContainer = 1,  // the container is shorter than its frame or lacks the magic
    kTampered = 2,      // a checksum differs; the output is written and kept
    kExtractFailed = 3,
    kBadContainer = 4,  // no complete header block behind the recipient layer
    // The output is written, but the container changed (size, time or name) while it was read:
    // it is kept whatever was asked.
    kInputChanged = 5,
    kDiskFull = -3,  // the disk or the quota is full, or cannot hold the declared size
    kCancelled = -20,  // stopped through the context's cancel flag; nothing written
};

// A container to decrypt, as its header was probed, and the output approved for it.
struct DecryptRequest {
    int kind = kKindBinary;  // kKindBinary or kKindArmoured
    bool compressed = false;
    std::string inputPath{};
    std::string outputPath{};
    std::string publicPassword{};  // the recipient's, from the header
    BaseKey key{};
    int32_t fileDateTime = 0;  // DOS date and time for the output; an invalid one is not set
};

DecryptStatus DecryptContainer(const PipelineContext& context, const DecryptRequest& request);

// The password check and the run of the decryption screen. `passwordFailures` counts wrong
// private passwords; at the fifth, `clearScreen` is set and the count starts again. It shows
// nothing: the front ends word each outcome for the person.
enum class RunStatus {
    kMissingPath,    // input or output path empty
    kWrongPassword,
    kRan,            // the pipeline ran: `decryptStatus` tells how it ended
};
struct DecryptionRun {
    RunStatus status = RunStatus::kRan;
    DecryptStatus decryptStatus = DecryptStatus::kOk;
    bool passwordRejected = false;
    bool clearScreen = false;
    // The pipeline ran and wrote the output (possibly with the tampering warning).
    bool Decrypted() const {
        return status == RunStatus::kRan &&
               (decryptStatus == DecryptStatus::kOk || decryptStatus == DecryptStatus::kTampered ||
                decryptStatus == DecryptStatus::kInputChanged);
    }
};
DecryptionRun RunDecryption(const PipelineContext& context, const ContainerSummary& summary,
                            int& passwordFailures,
                            const std::string& inputPath, const std::string& outputPath,
                            const std::string& privatePassword);

}  // namespace orvekan
