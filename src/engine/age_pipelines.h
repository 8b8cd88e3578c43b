// The age file pipelines: a plain file to an age file (binary or armoured) and back, through the
// same staged output as the container pipelines, so that nothing unauthenticated or incomplete
// ever appears under the final name. A run stops between batches of chunks when the context's
// cancel flag is raised: kCancelled, the staged output removed, the input left as it was.
#pragma once

#include <string>

#include "engine/age_file.h"
#include "engine/pipelines.h"

namespace orvekan {

struct AgeEncryptFileRequest {
    std::string inputPath;
    std::string outputPath;
    AgeEncryption encryption;
};
AgeStatus EncryptAgeFile(const PipelineContext& context, const AgeEncryptFileRequest& request);

struct AgeDecryptFileRequest {
    std::string inputPath;
    std::string outputPath;
    AgeIdentities identities;
};
// The output is committed only when the whole payload authenticated; on any failure it is
// discarded and the final name stays as it was.
AgeStatus DecryptAgeFile(const PipelineContext& context, const AgeDecryptFileRequest& request);

// The plain file's name for an age file at `path`: its name without ".age" (any case). A name
// without it gets ".out", so that the output never takes the input's own name.
std::string AgePlainName(const std::string& path);

// How a file presents itself, from its first line only.
enum class AgeFileKind { kNotAge, kBinary, kArmoured };
AgeFileKind RecogniseAgeFile(const std::string& path);

// What can be told of an age file without opening its payload.
struct AgeFileSummary {
    bool armoured = false;
    size_t recipients = 0;        // stanzas in the header
    bool passphrase = false;      // a passphrase stanza: a passphrase must be asked for
    bool forIdentity = false;     // one stanza opens with the identities given to the probe
};
// Reads the header. With `identities`, tries their keys on the stanzas (fast: no passphrase is
// tried) to tell whether the file is addressed to them.
AgeStatus ProbeAgeFile(const std::string& path, const AgeIdentities* identities,
                       AgeFileSummary& summary);

}  // namespace orvekan
