#include "store/handoff_request.h"

#include <cstdint>

#include "common/byte_order.h"

namespace orvekan {

std::string EncodeHandoffRequest(const std::string& path) {
    std::string bytes(kHandoffTag);
    uint8_t count[4];
    StoreLe32(count, static_cast<uint32_t>(path.size()));
    bytes.append(reinterpret_cast<const char*>(count), sizeof count);
    return bytes + path;
}

HandoffParse ParseHandoffRequest(std::string_view bytes, std::string& path) {
    // A wrong tag is refused as soon as its first bytes differ, not only once 8 bytes are in.
    const std::string_view tagPart = bytes.substr(0, kHandoffTag.size());
    if (tagPart != kHandoffTag.substr(0, tagPart.size())) return HandoffParse::Invalid;
    if (bytes.size() < kHandoffHeaderSize) return HandoffParse::Incomplete;
    const uint32_t count =
        LoadLe32(reinterpret_cast<const uint8_t*>(bytes.data() + kHandoffTag.size()));
    if (count > kMaxHandoffPathBytes) return HandoffParse::Invalid;
    const size_t total = kHandoffHeaderSize + count;
    if (bytes.size() < total) return HandoffParse::Incomplete;
    // One request per connection: anything behind it is not ours.
    if (bytes.size() > total) return HandoffParse::Invalid;
    const std::string_view body = bytes.substr(kHandoffHeaderSize, count);
    // A NUL would cut the path short where the file system reads it.
    if (body.find('\0') != std::string_view::npos) return HandoffParse::Invalid;
    path.assign(body);
    return HandoffParse::Complete;
}

}  // namespace orvekan
