/*
 * Writes and reads the container header: zero-terminated CP932 texts, then a 32-bit FileDateTime,
 * an optional 8-byte signer text and a compression flag byte. BuildHeaderBlock lays the fields
 * into a WorkBuffer, and CheckHeaderFields reuses it to name the field at fault. Reading first
 * derives the block's key with RecoverHeaderKey from the known opening bytes of every header,
 * which also deciphers the block in place, and then ParseHeaderBlock reads the plaintext. A
 * container is binary (magic then block) or text armour. ReadContainerHeader works on a file and
 * ClassifyHeaderPrefix on leading bytes, with .cry and .txt limiting which forms are tried.
 */
#include "engine/container.h"

#include <chrono>
#include <cstring>
#include <random>

#include "common/byte_order.h"
#include "common/cp932.h"
#include "common/dos_time.h"
#include "common/file_io.h"
#include "common/file_name.h"
#include "engine/armour.h"
#include "engine/output_names.h"

namespace orvekan {
namespace {

// These bytes are counted in BuildHeaderBlock's fit test but never written; they stay zero from
// work.fill(0).
constexpr size_t kPaddingBytes = 11;
// HeaderRecoveryMasks XORs these with the known header plaintext.
constexpr uint16_t kWordConstants[4] = {0xA55A, 0x9669, 0xA66A, 0x5995};

// Appends one zero-terminated CP932 field converted from UTF-8.
bool PutText(WorkBuffer& work, size_t& pos, std::string_view utf8, const char* field,
             std::string* error) {
    // An empty result means the text has a character with no CP932 form, or that conversion is not
    // available at all.
    auto bytes = Utf8ToCp932(utf8);
    if (!bytes) {
        // When Cp932Available reports false, the error names the missing conversion instead of
        // blaming the field.
        if (error) {
            *error = Cp932Available() ? std::string(field) + ": a character cannot be stored in CP932"
                                      : std::string(kCp932Unavailable);
        }
        return false;
    }
    // A zero byte inside the text would end the field early on reading. The +1 reserves the
    // terminator, and the limit is kHeaderBlockSize, not the buffer size.
    if (bytes->find('\0') != std::string::npos || pos + bytes->size() + 1 > kHeaderBlockSize) {
        if (error) *error = std::string(field) + ": does not fit the header";
        return false;
    }
    std::memcpy(work.data() + pos, bytes->data(), bytes->size());
    pos += bytes->size();
    // pos ends just past the terminator, where the next field starts.
    work[pos++] = 0;
    return true;
}

// Takes one zero-terminated text starting at pos; false when its zero byte is not inside the
// block.
bool TakeText(const uint8_t* block, size_t& pos, std::string& raw) {
    // With pos at or past the end, the length given to memchr would wrap, so there is no room for
    // a text.
    if (pos >= kHeaderBlockSize) return false;
    const void* zero = std::memchr(block + pos, 0, kHeaderBlockSize - pos);
    if (!zero) return false;
    // end is the terminator's offset within the block; the text is the bytes from pos up to it.
    const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(zero) - block);
    raw.assign(reinterpret_cast<const char*>(block + pos), end - pos);
    pos = end + 1;
    return true;
}

// Reads exactly n bytes; false on a short read or a read error.
bool ReadExactly(InFile& in, uint8_t* dst, size_t n) { return in.Read(dst, n) == n && !in.Failed(); }

// Returns -1 when the file cannot be opened, kContainerNone for a missing magic, a short read or
// an unparsable block, and kContainerBinary otherwise. The buffer is zero-filled, so bytes past
// the header block are defined when deciphering touches them.
int ReadBinaryHeader(const std::string& path, ContainerHeader& out, BaseKey* key, bool& opened) {
    InFile in;
    // Reported separately so the caller can tell an unopenable file from one that is simply not
    // binary.
    opened = in.Open(path);
    if (!opened) return -1;
    uint8_t block[kWorkBufferSize] = {};
    if (!ReadExactly(in, block, 4) || std::memcmp(block, kContainerMagic.data(), 4) != 0) {
        return kContainerNone;
    }
    if (!ReadExactly(in, block, kHeaderBlockSize)) return kContainerNone;
    // Must come before parsing: RecoverHeaderKey deciphers the block in place, and
    // ParseHeaderBlock reads plaintext.
    const RecoveredHeaderKey recovered = RecoverHeaderKey(block);
    if (!ParseHeaderBlock(block, out)) return kContainerNone;
    // The key is written only for a block that parsed.
    if (key) *key = recovered.key;
    return kContainerBinary;
}

// The plausibility test of a text container: 256 bytes of text with at least two line ends.
bool LooksLikeText(const uint8_t* bytes, size_t n) {
    // \r and \n count separately, so one CRLF already gives two line ends; for example, "a\r\nb"
    // passes. Tabs and bytes of 32 or more, including bytes above 127, are accepted.
    int lineEnds = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c == '\n' || c == '\r') {
            ++lineEnds;
        } else if (c != '\t' && c < 32) {
            return false;
        }
    }
    return lineEnds >= 2;
}

// The raw test runs in its own scope, so its InFile is gone before ReadArmour reads the path.
int ReadTextHeader(const std::string& path, ContainerHeader& out, BaseKey* key) {
    {
        InFile in;
        if (!in.Open(path)) return -1;
        uint8_t head[kWorkBufferSize];
        if (!ReadExactly(in, head, sizeof head) || !LooksLikeText(head, sizeof head)) {
            return kContainerNone;
        }
    }
    // The first 256 container bytes; the header block behind the magic is deciphered as 256
    // bytes (32 whole blocks), so the buffer reaches 4 bytes further.
    uint8_t block[kWorkBufferSize + 4] = {};
    // Any nonzero status from ReadArmour means the file is not a text container.
    if (ReadArmour(path, std::string(), kArmourHeaderMode, block, kWorkBufferSize) != 0) {
        return kContainerNone;
    }
    // The decoded bytes begin with the 4-byte magic, so the header block starts at block + 4.
    const RecoveredHeaderKey recovered = RecoverHeaderKey(block + 4);
    if (!ParseHeaderBlock(block + 4, out)) return kContainerNone;
    if (key) *key = recovered.key;
    return kContainerText;
}

// For a prefix (whole false), too few bytes answer kContainerNeedsMore instead of kContainerNone.
// The magic is compared as soon as 4 bytes exist, so a wrong start is rejected early.
int BinaryHeaderFromPrefix(const uint8_t* bytes, size_t n, bool whole, ContainerHeader& out,
                           BaseKey* key) {
    if (n < 4) return whole ? kContainerNone : kContainerNeedsMore;
    if (std::memcmp(bytes, kContainerMagic.data(), 4) != 0) return kContainerNone;
    if (n < 4 + kHeaderBlockSize) return whole ? kContainerNone : kContainerNeedsMore;
    uint8_t block[kWorkBufferSize] = {};
    // Copied because bytes is const and RecoverHeaderKey deciphers in place.
    std::memcpy(block, bytes + 4, kHeaderBlockSize);
    const RecoveredHeaderKey recovered = RecoverHeaderKey(block);
    if (!ParseHeaderBlock(block, out)) return kContainerNone;
    if (key) *key = recovered.key;
    return kContainerBinary;
}

int TextHeaderFromPrefix(const uint8_t* bytes, size_t n, bool whole, ContainerHeader& out,
                         BaseKey* key) {
    // LooksLikeText needs a full kWorkBufferSize bytes to judge.
    if (n < kWorkBufferSize) return whole ? kContainerNone : kContainerNeedsMore;
    if (!LooksLikeText(bytes, kWorkBufferSize)) return kContainerNone;
    // Lines are decoded one by one, each on its own: up to the last line end the bytes decode
    // as they would with the rest of the file behind them. A line cut by the prefix's end is
    // left for the whole file to tell.
    size_t usable = n;
    // Trims back to the last line end; for example, "AAAA\nBB" with whole false keeps 5 bytes and
    // drops the cut line "BB".
    if (!whole) {
        while (usable > 0 && bytes[usable - 1] != '\n' && bytes[usable - 1] != '\r') --usable;
    }
    uint8_t block[kWorkBufferSize + 4] = {};
    size_t filled = 0;
    // The callback copies decoded bytes until kWorkBufferSize are held, then returns false to stop
    // decoding.
    const int status = DecodeArmour(bytes, usable, [&](const uint8_t* data, size_t count) {
        const size_t take = std::min(count, kWorkBufferSize - filled);
        if (take) std::memcpy(block + filled, data, take);
        filled += take;
        return filled < kWorkBufferSize;
    });
    // In a prefix, a decode error or a shortfall may be cured by more bytes, so only whole input
    // can answer kContainerNone.
    if (!whole && (status != 0 || filled < kWorkBufferSize)) return kContainerNeedsMore;
    if (status != 0) return kContainerNone;
    const RecoveredHeaderKey recovered = RecoverHeaderKey(block + 4);
    if (!ParseHeaderBlock(block + 4, out)) return kContainerNone;
    if (key) *key = recovered.key;
    return kContainerText;
}

}  // namespace

// A fresh base key for every container: eight values 2..254 from a generator seeded anew on
// every call from the clock mixed with the system's entropy source.
BaseKey DrawBaseKey() {
    std::random_device device;
    const uint64_t clock =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<uint32_t>(clock), static_cast<uint32_t>(clock >> 32), device(),
                       device(), device(), device()};
    std::mt19937 generator(seed);
    // Draws 0..254 and redraws 0 and 1, so each value 2..254 is equally likely and 255 never
    // appears.
    std::uniform_int_distribution<int> value(0, 254);
    uint16_t r[8];
    for (auto& x : r) {
        int v;
        do {
            v = value(generator);
        } while (v < 2);
        x = static_cast<uint16_t>(v);
    }
    // Pairs of draws form the words high byte first; for example, r[0] = 0x10 and r[1] = 0x20 give
    // w1 = 0x1020.
    return BaseKey{static_cast<uint16_t>(r[0] << 8 | r[1]), static_cast<uint16_t>(r[2] << 8 | r[3]),
                   static_cast<uint16_t>(r[4] << 8 | r[5]), static_cast<uint16_t>(r[6] << 8 | r[7])};
}

// The first block's XOR mask is each key word XORed with its constant (BlockMask). Known plaintext
// XOR constant therefore gives the value that, XORed with a ciphertext word, yields the key word.
// Pairs are read little-endian to match.
std::array<uint16_t, 4> HeaderRecoveryMasks() {
    // The first 8 plaintext bytes of every header: IdentText, its zero byte, the version tag.
    std::string prefix(IdentText);
    prefix += '\0';
    prefix += kVersionTag;
    std::array<uint16_t, 4> masks{};
    for (size_t w = 0; w < 4; ++w) {
        const uint8_t pair[2] = {static_cast<uint8_t>(prefix[2 * w]),
                                 static_cast<uint8_t>(prefix[2 * w + 1])};
        masks[w] = static_cast<uint16_t>(kWordConstants[w] ^ LoadLe16(pair));
    }
    return masks;
}

// Returns the offset at which FileDateTime was stored, or -1 with *error set. Fields go in the
// order that ParseHeaderBlock reads them, and an empty versionTag falls back to kVersionTag.
int BuildHeaderBlock(const ContainerHeader& h, WorkBuffer& work, std::string* error) {
    work.fill(0);
    size_t pos = 0;
    const std::string_view version = h.versionTag.empty() ? kVersionTag : h.versionTag;
    if (!PutText(work, pos, IdentText, "IdentText", error) ||
        !PutText(work, pos, version, "VersionTag", error) ||
        !PutText(work, pos, h.title, "Title", error) ||
        !PutText(work, pos, h.fromName, "FromName", error) ||
        !PutText(work, pos, h.toName, "ToName", error) ||
        !PutText(work, pos, h.toPublicPassword, "ToPublicPassword", error) ||
        !PutText(work, pos, h.createdDate, "CreatedDate", error) ||
        !PutText(work, pos, h.createdTime, "CreatedTime", error) ||
        !PutText(work, pos, h.sourceName, "SourceName", error)) {
        return -1;
    }
    const size_t fileDateTimeOffset = pos;
    // FileDateTime, the signer, the flag and the 11 zero bytes of padding must still fit.
    if (pos + 4 + h.signerPublicPassword.size() + 1 + 1 + kPaddingBytes > kHeaderBlockSize) {
        if (error) *error = "header fields do not fit the header";
        return -1;
    }
    // Only the low 32 bits of fileDateTime are kept.
    StoreLe32(work.data() + pos, static_cast<uint32_t>(h.fileDateTime));
    pos += 4;
    if (!PutText(work, pos, h.signerPublicPassword, "SignerPublicPassword", error)) return -1;
    // The flag sits directly behind the signer's zero byte, where ParseHeaderBlock reads
    // signer[length + 1].
    work[pos] = h.compressed ? '1' : '0';
    return static_cast<int>(fileDateTimeOffset);
}

// fileDateTime keeps its default here; the created date and time are both formatted from now.
ContainerHeader EncryptionHeader(const std::string& inputPath, const std::string& title,
                                 const std::string& fromName, const std::string& toName,
                                 const std::string& toPublicPassword,
                                 const std::string& signerPublicPassword, bool compressed, time_t now) {
    ContainerHeader header;
    header.versionTag = std::string(kVersionTag);
    header.title = title;
    header.fromName = fromName;
    header.toName = toName;
    header.toPublicPassword = toPublicPassword;
    header.createdDate = ShortDateText(now);
    header.createdTime = LongTimeText(now);
    header.sourceName = StoredSourceName(inputPath);
    header.signerPublicPassword = signerPublicPassword;
    header.compressed = compressed;
    return header;
}

// Answers with the first problem found. A text that cannot become CP932, or that holds a zero
// byte, is kNotStorable for its field. Otherwise, if the block overflows, it is rebuilt without
// title, fromName and toName: if it still fails, the source name alone is too long, and if not,
// the fields are only too long together.
HeaderCheck CheckHeaderFields(const ContainerHeader& header) {
    const std::pair<const std::string*, HeaderField> texts[] = {
        {&header.versionTag, HeaderField::kVersion},
        {&header.title, HeaderField::kTitle},
        {&header.fromName, HeaderField::kFromName},
        {&header.toName, HeaderField::kToName},
        {&header.toPublicPassword, HeaderField::kToPublicPassword},
        {&header.createdDate, HeaderField::kCreated},
        {&header.createdTime, HeaderField::kCreated},
        {&header.sourceName, HeaderField::kSourceName},
        {&header.signerPublicPassword, HeaderField::kSigner},
    };
    for (const auto& [text, field] : texts) {
        auto bytes = Utf8ToCp932(*text);
        if (!bytes || bytes->find('\0') != std::string::npos) return {HeaderProblem::kNotStorable, field};
    }
    WorkBuffer work{};
    if (BuildHeaderBlock(header, work) >= 0) return {};
    // Without the texts the person typed, does the source name fit?
    ContainerHeader nameOnly = header;
    nameOnly.title.clear();
    nameOnly.fromName.clear();
    nameOnly.toName.clear();
    if (BuildHeaderBlock(nameOnly, work) < 0) return {HeaderProblem::kTooLong, HeaderField::kSourceName};
    return {HeaderProblem::kTooLong, HeaderField::kTogether};
}

// The byte indexes undo the phase-0 encipher permutation. For example, plain bytes 0 and 1 of the
// first word end at c[3] and c[6]. The whole block is then deciphered in place with chunk 0's key,
// and its checksum is returned.
RecoveredHeaderKey RecoverHeaderKey(uint8_t* block) {
    static const std::array<uint16_t, 4> masks = HeaderRecoveryMasks();
    const uint8_t* c = block;
    RecoveredHeaderKey result;
    result.key.w1 = static_cast<uint16_t>((c[6] << 8 | c[3]) ^ masks[0]);
    result.key.w2 = static_cast<uint16_t>((c[0] << 8 | c[4]) ^ masks[1]);
    result.key.w3 = static_cast<uint16_t>((c[1] << 8 | c[7]) ^ masks[2]);
    result.key.w4 = static_cast<uint16_t>((c[5] << 8 | c[2]) ^ masks[3]);
    result.checksum =
        DecipherBuffer(static_cast<uint16_t>(kHeaderBlockSize), block, ChunkKey(result.key, 0));
    return result;
}

bool ParseHeaderBlock(const uint8_t* block, ContainerHeader& out) {
    out = ContainerHeader{};
    size_t pos = 0;
    std::string raw;
    // Anything but IdentText as the first text means the block is not a header.
    if (!TakeText(block, pos, raw) || raw != IdentText) return false;
    std::string* texts[] = {&out.versionTag,       &out.title,       &out.fromName,
                            &out.toName,           &out.toPublicPassword, &out.createdDate,
                            &out.createdTime,      &out.sourceName};
    for (std::string* text : texts) {
        if (!TakeText(block, pos, raw)) return false;
        *text = Cp932ToUtf8Lossy(raw);
    }
    // FileDateTime, then the signer's 8 bytes and its ninth, then the byte behind its zero byte:
    // all of it must lie inside the block.
    if (pos + 4 + 10 > kHeaderBlockSize) return false;
    out.fileDateTime = LoadLeS32(block + pos);
    pos += 4;
    const uint8_t* signer = block + pos;
    // A well-formed signer area is either empty (zero first) or eight characters followed by a
    // zero at index 8, each character within '0'..'z'. For example, 'A' with signer[8] = 'B'
    // fails.
    bool wellFormed = !(signer[0] != 0 && signer[8] != 0);
    for (int i = 0; i < 8 && wellFormed; ++i) {
        if (signer[i] != 0 && (signer[i] < '0' || signer[i] > 'z')) wellFormed = false;
    }
    // A malformed signer area still yields a valid header, with the signer empty and the
    // compressed flag false.
    if (!wellFormed) return true;  // reads as unsigned and uncompressed
    size_t length = 0;
    while (length < 8 && signer[length] != 0) ++length;
    // Only an eight-character signer is kept. For a shorter one, such as length 3, the flag is
    // still read at signer[4].
    if (length == 8) out.signerPublicPassword.assign(reinterpret_cast<const char*>(signer), 8);
    out.compressed = signer[length + 1] == '1';
    return true;
}

// .txt skips the binary test, .cry never tries text, and any other extension tries binary and then
// text. An unopenable file gives -1, and out is reset unless a container was found.
int ReadContainerHeader(const std::string& path, ContainerHeader& out, BaseKey* key) {
    out = ContainerHeader{};
    const std::string_view ext = PathExt(path);
    const bool binaryOnly = EqualsIgnoreAsciiCase(ext, ".cry");
    const bool textOnly = EqualsIgnoreAsciiCase(ext, ".txt");
    if (!textOnly) {
        bool opened = false;
        const int result = ReadBinaryHeader(path, out, key, opened);
        if (!opened) return -1;
        if (result == kContainerBinary || binaryOnly) {
            if (result != kContainerBinary) out = ContainerHeader{};
            return result;
        }
    }
    const int result = ReadTextHeader(path, out, key);
    if (result != kContainerText) out = ContainerHeader{};
    return result;
}

// Same choice as ReadContainerHeader, except that kContainerNeedsMore from the binary test is
// returned at once instead of trying text.
int ClassifyHeaderPrefix(std::string_view name, const uint8_t* bytes, size_t n, bool whole,
                         ContainerHeader& out, BaseKey* key) {
    out = ContainerHeader{};
    const std::string_view ext = PathExt(name);
    const bool binaryOnly = EqualsIgnoreAsciiCase(ext, ".cry");
    const bool textOnly = EqualsIgnoreAsciiCase(ext, ".txt");
    if (!textOnly) {
        const int result = BinaryHeaderFromPrefix(bytes, n, whole, out, key);
        if (result == kContainerBinary || result == kContainerNeedsMore || binaryOnly) {
            if (result != kContainerBinary) out = ContainerHeader{};
            return result;
        }
    }
    const int result = TextHeaderFromPrefix(bytes, n, whole, out, key);
    if (result != kContainerText) out = ContainerHeader{};
    return result;
}

}  // namespace orvekan
