/*
 * Reads and writes the age header as text. ReadAgeHeader pulls bytes one at a time through
 * LineReader, which also keeps every byte read so far. It parses stanza lines and their base64
 * bodies, then stops right after the MAC line, so the source is left at the payload's first byte.
 * FormatAgeHeaderBody builds the same text up to "---", and FormatAgeHeader appends the MAC that
 * AgeHeaderMac computes over it. AgeHeaderMacMatches recomputes that MAC over the stored
 * macMessage, so it can only be checked once a file key has been unwrapped.
 */
#include "engine/age_header.h"

#include <sodium.h>

namespace orvekan {
namespace {

// Width of a full base64 body line; a shorter line ends a stanza body, both when reading and when
// writing.
constexpr size_t kBodyColumns = 64;

class LineReader {
public:
    // `all` belongs to the caller and grows with every byte, each LF included, so ReadAgeHeader
    // can cut the MAC message out of it.
    LineReader(AgeSource& in, std::string& all) : in_(in), all_(all) {}
    // The next line without its LF; false at the end of the input, on its failure, or past the
    // size limit. A CR stays in the line (where it makes the line invalid).
    bool Next(std::string& line) {
        line.clear();
        uint8_t c = 0;
        // Reading byte by byte never consumes anything past the header's final LF, which leaves
        // the payload unread in the source.
        while (in_.Read(&c, 1) == 1) {
            all_.push_back(static_cast<char>(c));
            // The limit counts all lines together, so many small stanzas fail just as one huge
            // line does.
            if (all_.size() > kAgeMaxHeaderSize) return false;
            if (c == '\n') return true;
            line.push_back(static_cast<char>(c));
        }
        return false;
    }

private:
    AgeSource& in_;
    std::string& all_;
};

bool IsVisible(char c) { return c >= 0x21 && c <= 0x7e; }

// Splits on single spaces; a leading, trailing or doubled space yields an empty argument and fails
// the line, as does any byte outside printable ASCII. Example: "X25519 abc" gives two args,
// "X25519  abc" fails.
bool SplitArguments(std::string_view text, std::vector<std::string>& args) {
    args.clear();
    for (;;) {
        const size_t space = text.find(' ');
        std::string_view arg = text.substr(0, space);
        if (arg.empty()) return false;
        for (char c : arg) {
            if (!IsVisible(c)) return false;
        }
        args.emplace_back(arg);
        if (space == std::string_view::npos) return true;
        text.remove_prefix(space + 1);
    }
}

}  // namespace

AgeStatus ReadAgeHeader(AgeSource& in, AgeHeader& header) {
    header = AgeHeader{};
    std::string all;
    LineReader reader(in, all);
    // Keeps a source failure apart from a format one: when the read stopped because the source
    // failed, the source's own status is returned.
    auto fail = [&in]() {
        return in.failure() != AgeStatus::kOk ? in.failure() : AgeStatus::kHeaderFailure;
    };
    std::string line;
    if (!reader.Next(line) || line != kAgeVersionLine) return fail();
    for (;;) {
        if (!reader.Next(line)) return fail();
        if (line.starts_with("---")) {
            // A MAC line before any stanza is a format error.
            if (header.stanzas.empty()) return AgeStatus::kHeaderFailure;
            // "--- " and exactly 43 base64 characters: the 32 bytes of the MAC.
            if (line.size() != 4 + 43 || line[3] != ' ') return AgeStatus::kHeaderFailure;
            auto mac = DecodeBase64Raw(std::string_view(line).substr(4));
            if (!mac || mac->size() != header.mac.size()) return AgeStatus::kHeaderFailure;
            // `all` already holds this line and its LF. Example: with 200 bytes read and a 47-byte
            // MAC line, the line starts at 200 - 47 - 1 = 152, and the message kept is the first
            // 155 bytes.
            std::copy(mac->begin(), mac->end(), header.mac.begin());
            // The MAC covers everything up to "---", without the space and what follows.
            header.macMessage = all.substr(0, all.size() - line.size() - 1 + 3);
            return AgeStatus::kOk;
        }
        if (!line.starts_with("-> ")) return AgeStatus::kHeaderFailure;
        AgeStanza stanza;
        if (!SplitArguments(std::string_view(line).substr(3), stanza.args)) {
            return AgeStatus::kHeaderFailure;
        }
        // Body lines of 64 columns until a shorter one, which may be empty, ends the body.
        std::string body;
        for (;;) {
            if (!reader.Next(line)) return fail();
            // Example: a 32-byte body encodes to 43 characters, one short line. A 48-byte body
            // encodes to exactly 64 and needs an empty line after it.
            if (line.size() > kBodyColumns) return AgeStatus::kHeaderFailure;
            body += line;
            if (line.size() < kBodyColumns) break;
        }
        auto decoded = DecodeBase64Raw(body);
        if (!decoded) return AgeStatus::kHeaderFailure;
        stanza.body = std::move(*decoded);
        header.stanzas.push_back(std::move(stanza));
    }
}

std::string FormatAgeHeaderBody(const std::vector<AgeStanza>& stanzas) {
    std::string text(kAgeVersionLine);
    text.push_back('\n');
    for (const AgeStanza& stanza : stanzas) {
        text += "->";
        for (const std::string& arg : stanza.args) {
            text.push_back(' ');
            text += arg;
        }
        text.push_back('\n');
        const std::string body = EncodeBase64Raw(stanza.body.data(), stanza.body.size());
        // Whole lines of 64 columns, then a shorter one (empty when the body fills its lines).
        size_t pos = 0;
        for (;;) {
            // take becomes 0 once pos reaches the end, which writes the empty closing line; an
            // empty body gives only that line.
            const size_t take = std::min(kBodyColumns, body.size() - pos);
            text.append(body, pos, take);
            text.push_back('\n');
            pos += take;
            if (take < kBodyColumns) break;
        }
    }
    text += "---";
    return text;
}

std::string FormatAgeHeader(const std::vector<AgeStanza>& stanzas, const AgeFileKey& fileKey) {
    std::string text = FormatAgeHeaderBody(stanzas);
    // The MAC covers the text ending in "---", the same span ReadAgeHeader keeps as macMessage, so
    // a header written here verifies when read back.
    const Key32 mac = AgeHeaderMac(fileKey, text);
    text.push_back(' ');
    text += EncodeBase64Raw(mac.data(), mac.size());
    text.push_back('\n');
    return text;
}

Key32 AgeHeaderMac(const AgeFileKey& fileKey, std::string_view macMessage) {
    // The label "header" keeps this key apart from other keys derived from the same file key; the
    // key is wiped once the HMAC is made.
    Key32 key = HkdfSha256(fileKey, {}, "header");
    const Key32 mac = HmacSha256(
        key, {reinterpret_cast<const uint8_t*>(macMessage.data()), macMessage.size()});
    sodium_memzero(key.data(), key.size());
    return mac;
}

bool AgeHeaderMacMatches(const AgeHeader& header, const AgeFileKey& fileKey) {
    const Key32 expected = AgeHeaderMac(fileKey, header.macMessage);
    return sodium_memcmp(expected.data(), header.mac.data(), expected.size()) == 0;
}

}  // namespace orvekan
