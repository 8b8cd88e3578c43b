// The encryption and decryption pipelines: a plain file to a container for a recipient, and a
// received container back to the plain file.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "common/user_prompt.h"
#include "engine/cipher.h"
#include "engine/container.h"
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

// Where the pipelines keep their work files, and who listens to their progress.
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
    kCancelled = -20,           // stopped through the context's cancel flag; nothing written
};

// Encrypts `inputPath` for the recipient with `toPublicPassword` into the binary container
// `binaryPath` and/or the armour `textPath` (empty: not wanted). Texts are UTF-8.
EncryptStatus EncryptFile(const PipelineContext& context, const std::string& inputPath,
                          const std::string& binaryPath, const std::string& textPath,
                          const std::string& title, const std::string& fromName,
                          const std::string& toName, const std::string& toPublicPassword,
                          const std::string& signerPublicPassword, bool compress,
                          bool deleteInput);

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
    kCancelled = -20,   // stopped through the context's cancel flag; nothing written
};

DecryptStatus DecryptContainer(const PipelineContext& context, int kind, bool compressed,
                               bool renameOnExtract, const std::string& inputPath,
                               const std::string& outputPath, const std::string& publicPassword,
                               const BaseKey& key, const int32_t& fileDateTime);

// The password check and the run of the decryption screen. `passwordFailures` counts wrong
// private passwords; at the fifth, `clearScreen` is set and the count starts again.
enum class RunStatus {
    kMissingPath,    // input or output path empty (after its message)
    kWrongPassword,  // after its message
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
               (decryptStatus == DecryptStatus::kOk || decryptStatus == DecryptStatus::kTampered);
    }
};
DecryptionRun RunDecryption(const PipelineContext& context, const ContainerSummary& summary,
                            int& passwordFailures,
                            const std::string& inputPath, const std::string& outputPath,
                            const std::string& privatePassword, UserPrompt& prompt);

}  // namespace orvekan
