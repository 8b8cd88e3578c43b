// The header values of the container last probed by the decryption side: the record that the
// probe fills and the decryption pipeline reads. The program state holds one.
#pragma once

#include "engine/cipher.h"
#include "engine/container.h"

namespace orvekan {

// `ContainerKind`: the form of a probed file.
constexpr int kKindBinary = 1;     // binary container (".cry")
constexpr int kKindArmoured = 2;   // text armour (".txt")
constexpr int kKindUndecided = 3;  // only inside the probe, before the form is known

// `ContainerSummary`, overwritten field by field by each probe. `header.sourceName` holds the
// file-name part of the probed path until the header is parsed; `header.compressed` is the
// `Compressed` flag; `key` holds `W1` .. `W4`.
struct ContainerSummary {
    int kind = 0;  // `Kind`, a `ContainerKind`; 0 before the first probe
    ContainerHeader header;
    BaseKey key;
    // `RenameOnExtract`: the user accepted a numbered output name for this container.
    int renameOnExtract = 0;
};

}  // namespace orvekan
