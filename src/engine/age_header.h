// The age header: the version line, recipient stanzas that each wrap the file key, and the MAC
// that binds them all to that key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/age_base64.h"
#include "engine/age_source.h"
#include "engine/hkdf.h"

namespace orvekan {

constexpr std::string_view kAgeVersionLine = "age-encryption.org/v1";
constexpr std::string_view kAgeMagic = "age-encryption.org/";
using AgeFileKey = std::array<uint8_t, 16>;

struct AgeStanza {
    std::vector<std::string> args;  // args[0] names the recipient type; never empty
    Bytes body;
    const std::string& type() const { return args.front(); }
};

struct AgeHeader {
    std::vector<AgeStanza> stanzas;
    // The header as read, from its first byte to the "---" of the MAC line: what the MAC covers.
    // Unknown stanzas are kept in it exactly as they came.
    std::string macMessage;
    Key32 mac{};
};

// The largest header this program reads. Real headers are a few hundred bytes per recipient;
// the limit keeps a hostile file from taking memory.
constexpr size_t kAgeMaxHeaderSize = 1024 * 1024;

// Reads a header and stops at the first byte of the payload. kHeaderFailure for anything that
// breaks the format, or the source's own failure.
AgeStatus ReadAgeHeader(AgeSource& in, AgeHeader& header);

// The header text for `stanzas` up to and including "---", then the whole header with the MAC
// under `fileKey`.
std::string FormatAgeHeaderBody(const std::vector<AgeStanza>& stanzas);
std::string FormatAgeHeader(const std::vector<AgeStanza>& stanzas, const AgeFileKey& fileKey);

// HMAC-SHA-256 of the header under the key the file key gives for it.
Key32 AgeHeaderMac(const AgeFileKey& fileKey, std::string_view macMessage);
// True when the header's MAC is the one `fileKey` gives (compared in constant time).
bool AgeHeaderMacMatches(const AgeHeader& header, const AgeFileKey& fileKey);

}  // namespace orvekan
