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

}  // namespace orvekan
