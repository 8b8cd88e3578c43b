#include "engine/wrapping.h"

#include <cstdint>
#include <string>

#include "engine/password.h"

namespace orvekan {

BaseKey WrapKey(std::string_view publicPassword) {
    const std::string d = DerivePassword(1, publicPassword);
    auto byte = [&](size_t i) { return static_cast<uint16_t>(static_cast<uint8_t>(d[i])); };
    return BaseKey{static_cast<uint16_t>(byte(0) << 8 | byte(1)),
                   static_cast<uint16_t>(byte(2) << 8 | byte(3)),
                   static_cast<uint16_t>(byte(4) << 8 | byte(5)),
                   static_cast<uint16_t>(byte(6) << 8 | byte(7))};
}

}  // namespace orvekan
