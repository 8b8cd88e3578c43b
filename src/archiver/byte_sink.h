// Where encoded or decoded bytes go. A sink that returns false stops the producer for good.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvekan {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const uint8_t* data, size_t n) = 0;
};

}  // namespace orvekan
