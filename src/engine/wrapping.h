// The second layer of a container: everything behind the first 256 bytes enciphered once more
// under a key that follows from the recipient's public password.
#pragma once

#include <string>
#include <string_view>

#include "engine/cipher.h"

namespace orvekan {

// The wrapping's chunks are Spread + 120 bytes long.
constexpr size_t kWrapChunkBase = 120;

// The wrapping key: it follows from the recipient's public password alone.
BaseKey WrapKey(std::string_view publicPassword);

// Both copy `source` to `target`, adding or removing the second layer.
// Status: 0 success; -1 the source cannot be opened, or reading it failed part-way;
// 1 the source is shorter than 256 bytes or does not begin with "Cryp" (no target is created);
// -2 the target cannot be created, or writing it failed (the incomplete target is removed).
int WrapContainer(const std::string& source, const std::string& target,
                  std::string_view publicPassword);
int UnwrapContainer(const std::string& source, const std::string& target,
                    std::string_view publicPassword);

}  // namespace orvekan
