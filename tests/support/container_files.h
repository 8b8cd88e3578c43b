// The two layers of a container made file to file, in whole files: the program streams both
// layers at once (ContainerEncoder, ContainerDecoder), and the tests use these separate steps to
// build what the program never writes (a chosen version tag, an archive of the sender's shape)
// and to check the streamed bytes against a second, plainer construction.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/cipher.h"
#include "engine/container.h"

namespace orvekan::testing {

// A header with every text field filled, in Japanese where a field may be.
ContainerHeader SampleHeader();

// Writes the first layer of a container. `work` holds the header plaintext; the payload file's
// DOS date and time is stored at `fileDateTimeOffset` before the header is enciphered. The
// buffer is reused for the data and trailer; its content is destroyed.
// Status: 0 success; -1 the payload cannot be opened or reading it failed part-way; -2 the
// container cannot be created or writing it failed (the incomplete container is removed).
// `fixedKey` replaces the random key.
int WriteContainer(const std::string& payloadPath, const std::string& containerPath,
                   WorkBuffer& work, size_t fileDateTimeOffset, const BaseKey* fixedKey = nullptr);

// Both copy `source` to `target`, adding or removing the second layer.
// Status: 0 success; -1 the source cannot be opened, or reading it failed part-way;
// 1 the source is shorter than 256 bytes or does not begin with "Cryp" (no target is created);
// -2 the target cannot be created, or writing it failed (the incomplete target is removed).
int WrapContainer(const std::string& source, const std::string& target,
                  std::string_view publicPassword);
int UnwrapContainer(const std::string& source, const std::string& target,
                    std::string_view publicPassword);

}  // namespace orvekan::testing
