// The encryption and decryption pipelines: a plain file to a container for a recipient, and a
// received container back to the plain file.
#pragma once

#include <cstdint>
#include <string>

#include "common/user_prompt.h"
#include "engine/cipher.h"
#include "engine/container.h"
#include "store/container_summary.h"

namespace orvekan {

// Where the pipelines keep their work files ("temp.lzh", "temp1.cry", "temp2.cry").
struct PipelineContext {
    std::string programDir;  // with a trailing "/"
};

// Statuses of EncryptFile.
constexpr int kEncryptOk = 0;
constexpr int kEncryptCannotOpen = -1;
constexpr int kEncryptCannotCreate = -2;
constexpr int kEncryptNotContainer = 1;
constexpr int kEncryptHeaderInvalid = -3;  // a header field cannot be stored (CP932, size)
constexpr int kEncryptCompressFailed = -9;

// Encrypts `inputPath` for the recipient with `toPublicPassword` into the binary container
// `binaryPath` and/or the armour `textPath` (empty: not wanted). Texts are UTF-8.
int EncryptFile(const PipelineContext& context, const std::string& inputPath,
                const std::string& binaryPath, const std::string& textPath,
                const std::string& title, const std::string& fromName, const std::string& toName,
                const std::string& toPublicPassword, const std::string& signerPublicPassword,
                bool compress, bool deleteInput);

// Statuses of ProbeContainer.
constexpr int kProbeOk = 0;
constexpr int kProbeCannotOpen = -1;
constexpr int kProbeNotContainer = 1;
constexpr int kProbeBadVersion = 2;

// Reads the header of a candidate file without a password into `summary`. The signer's name,
// when there is a signer, comes from the address book (`FindCorrespondent` of the stores).
int ProbeContainer(const std::string& path, ContainerSummary& summary);

// Statuses of DecryptContainer.
constexpr int kDecryptOk = 0;
constexpr int kDecryptCannotOpen = -1;
constexpr int kDecryptCannotCreate = -2;
constexpr int kDecryptNotContainer = 1;
constexpr int kDecryptTampered = 2;
constexpr int kDecryptExtractFailed = 3;
constexpr int kDecryptBadContainer = 4;

int DecryptContainer(const PipelineContext& context, int kind, bool compressed,
                     bool renameOnExtract, const std::string& inputPath,
                     const std::string& outputPath, const std::string& publicPassword,
                     const BaseKey& key, const int32_t& fileDateTime);

// The password check and the run of the decryption screen. `passwordFailures` counts wrong
// private passwords; at the fifth, `clearScreen` is set and the count starts again.
constexpr int kRunMissingPath = -1;
constexpr int kRunWrongPassword = 1;
struct DecryptionRun {
    int status = 0;            // kRunMissingPath, kRunWrongPassword or a DecryptContainer status
    bool passwordRejected = false;
    bool clearScreen = false;
};
DecryptionRun RunDecryption(const PipelineContext& context, const ContainerSummary& summary,
                            int& passwordFailures,
                            const std::string& inputPath, const std::string& outputPath,
                            const std::string& privatePassword, UserPrompt& prompt);

}  // namespace orvekan
