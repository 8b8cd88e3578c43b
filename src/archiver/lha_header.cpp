/*
 * Reads and writes archive entry headers of levels 0 to 3. ReadEntryHeader reads the 21-byte
 * prefix common to every level, then passes the same raw byte string to ReadLevel01 or
 * ReadLevel23. Those grow it with ReadMore, check its 8-bit sum or CRC-16, and gather extended
 * headers into h->ext. ApplyLargeSizes may then replace both sizes. SerializeHeader builds the
 * same layout, writing placeholders first and patching sizes, sums and the CRC afterwards, in an
 * order where each covers final bytes.
 */
#include "archiver/lha_header.h"

#include <algorithm>

#include "archiver/crc16.h"
#include "common/byte_order.h"
#include "common/dos_time.h"
#include "common/file_io.h"

namespace orvekan {
namespace {

// Common prefix: size field(s), method, two sizes, time, attribute, level.
constexpr size_t kPrefix = 21;
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000;  // 1601-01-01 → 1970-01-01 in 100 ns

LhaStatus BadHeader(const std::string& what) { return LhaStatus::Fail(LhaError::BadHeader, what); }

// Byte sum modulo 256, the level 0/1 checksum. Example: 0xF0 and 0x20 sum to 0x10.
uint8_t Sum8(const std::string& bytes, size_t from, size_t to) {
    unsigned sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<uint8_t>(bytes[i]);
    return static_cast<uint8_t>(sum);
}

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Reads exactly n more bytes onto the end of `raw`.
LhaStatus ReadMore(InFile& in, std::string& raw, size_t n) {
    // raw grows by n even on a short read; callers return as soon as this fails.
    size_t old = raw.size();
    raw.resize(old + n);
    size_t got = in.Read(raw.data() + old, n);
    if (got == n) return LhaStatus::Ok();
    if (in.Failed()) return LhaStatus::Fail(LhaError::Io, "read error in header");
    return LhaStatus::Fail(LhaError::Truncated, "archive ends inside a header");
}

// Parses the extended headers in raw[pos, limit) with `width`-byte size fields, the first size
// being `firstSize`. Records where the header-CRC field lies.
LhaStatus ParseExtChain(const std::string& raw, size_t pos, size_t limit, uint32_t firstSize,
                        size_t width, LhaEntryHeader* h, size_t* crcAt, size_t* chainEnd) {
    // Each extension's size counts its type byte, its data and the next size field, so data is
    // size - 1 - width bytes. Example at level 2: size 5 at pos 26 holds the type, 2 data bytes
    // and the next size at 29..30.
    uint32_t size = firstSize;
    while (size != 0) {
        // Testing pos first keeps limit - pos from wrapping. A size within limit - pos keeps the
        // next size field inside raw.
        if (pos > limit || size < 1 + width || size > limit - pos)
            return BadHeader("extended header size out of bounds");
        LhaExtHeader e;
        e.type = static_cast<uint8_t>(raw[pos]);
        e.data.assign(raw, pos + 1, size - 1 - width);
        // crcAt points at the data, the 2-byte field HeaderCrcMatches reads.
        if (e.type == kExtHeaderCrc) {
            if (e.data.size() < 2) return BadHeader("short header CRC field");
            *crcAt = pos + 1;
        }
        h->ext.push_back(std::move(e));
        size_t next = pos + size - width;
        size = width == 2 ? LoadLe16(U8(raw) + next) : LoadLe32(U8(raw) + next);
        pos = next + width;
    }
    *chainEnd = pos;
    return LhaStatus::Ok();
}

bool HeaderCrcMatches(const std::string& raw, size_t crcAt) {
    // The CRC runs over the whole header with its own two bytes as zero; a copy is zeroed so raw
    // keeps the stored value.
    std::string copy = raw;
    uint16_t stored = LoadLe16(U8(raw) + crcAt);
    copy[crcAt] = copy[crcAt + 1] = 0;
    return Crc16(U8(copy), copy.size()) == stored;
}

void ApplyLargeSizes(LhaEntryHeader* h) {
    const LhaExtHeader* e = h->FindExt(kExtLargeSize);
    // At least 16 bytes are needed for two 64-bit sizes, compressed then original. They replace
    // what the level reader set; a shorter extension is ignored.
    if (!e || e->data.size() < 16) return;
    const uint8_t* p = U8(e->data);
    h->compressedSize = LoadLe32(p) | (static_cast<uint64_t>(LoadLe32(p + 4)) << 32);
    h->originalSize = LoadLe32(p + 8) | (static_cast<uint64_t>(LoadLe32(p + 12)) << 32);
}

LhaStatus ReadLevel01(InFile& in, std::string& raw, LhaEntryHeader* h) {
    // The size byte leaves out itself and the checksum byte, hence + 2. raw already holds 21
    // prefix bytes, so a smaller total is refused.
    const size_t total = static_cast<uint8_t>(raw[0]) + size_t{2};
    if (total < raw.size()) return BadHeader("header size too small");
    if (total > raw.size()) {
        LhaStatus st = ReadMore(in, raw, total - raw.size());
        if (!st.ok()) return st;
    }
    if (raw.size() < 22) return BadHeader("header too short");
    const size_t n = static_cast<uint8_t>(raw[21]);
    // Level 0 ends with name and data CRC (22 + n + 2); level 1 adds the OS byte and the 2-byte
    // first extension size, hence 27 + n.
    const size_t need = h->level == 0 ? 24 + n : 27 + n;
    if (need > total) return BadHeader("name runs past the header");
    // The sum covers bytes 2 up to total only, not the level-1 extensions read later.
    if (Sum8(raw, 2, total) != static_cast<uint8_t>(raw[1])) return BadHeader("header checksum error");
    h->baseName.assign(raw, 22, n);
    h->dataCrc = LoadLe16(U8(raw) + 22 + n);
    h->compressedSize = LoadLe32(U8(raw) + 7);
    if (h->level == 0) {
        h->osId = 0;
        // Level 0 has no extensions: the extra bytes run to the end and headerSize is the base
        // alone.
        h->baseExtra.assign(raw, 24 + n, total - (24 + n));
        h->headerSize = total;
        return LhaStatus::Ok();
    }
    h->osId = static_cast<uint8_t>(raw[24 + n]);
    // Extra bytes stop before the first extension size at total - 2.
    h->baseExtra.assign(raw, 25 + n, total - 2 - (25 + n));
    // Level 1: the extended headers follow the base header and are counted in the skip size.
    uint32_t size = LoadLe16(U8(raw) + total - 2);
    size_t crcAt = 0;
    uint64_t extBytes = 0;
    while (size != 0) {
        // An extension needs a type byte and a 2-byte next size, so fewer than 3 bytes cannot be
        // one.
        if (size < 3) return BadHeader("extended header size out of bounds");
        extBytes += size;
        if (raw.size() + size > kMaxHeaderBytes) return LhaStatus::Fail(LhaError::TooLarge, "extended headers too large");
        size_t pos = raw.size();
        LhaStatus st = ReadMore(in, raw, size);
        if (!st.ok()) return st;
        LhaExtHeader e;
        e.type = static_cast<uint8_t>(raw[pos]);
        e.data.assign(raw, pos + 1, size - 3);
        if (e.type == kExtHeaderCrc) {
            if (e.data.size() < 2) return BadHeader("short header CRC field");
            crcAt = pos + 1;
        }
        h->ext.push_back(std::move(e));
        // The next size is the last two bytes just read.
        size = LoadLe16(U8(raw) + raw.size() - 2);
    }
    // The size at offset 7 counts extensions plus data. Example: 1000 with extensions of 13 and 5
    // bytes leaves 982 data bytes.
    if (extBytes > h->compressedSize) return BadHeader("extended headers larger than the skip size");
    h->compressedSize -= extBytes;
    // crcAt is 0 only when no CRC extension was seen, since a real offset lies past the base
    // header. Level 1 checks the CRC only when present.
    if (crcAt != 0 && !HeaderCrcMatches(raw, crcAt)) return BadHeader("header CRC error");
    h->headerSize = raw.size();
    return LhaStatus::Ok();
}

LhaStatus ReadLevel23(InFile& in, std::string& raw, LhaEntryHeader* h) {
    // Level 2 has 2-byte sizes and a 26-byte fixed part with the first extension size at 24; level
    // 3 has 4-byte sizes and 32 bytes, the first size at 28.
    const size_t width = h->level == 2 ? 2 : 4;
    const size_t fixed = h->level == 2 ? 26 : 32;
    LhaStatus st = ReadMore(in, raw, fixed - raw.size());
    if (!st.ok()) return st;
    size_t total;
    uint32_t firstSize;
    if (h->level == 2) {
        total = LoadLe16(U8(raw));
        firstSize = LoadLe16(U8(raw) + 24);
    } else {
        // Level 3 keeps a word size of 4 where level 2 keeps its total, and its 4-byte total at
        // 24.
        if (LoadLe16(U8(raw)) != 4) return BadHeader("level-3 word size is not 4");
        total = LoadLe32(U8(raw) + 24);
        firstSize = LoadLe32(U8(raw) + 28);
        // Only the 32-bit total needs this cap; a level-2 total fits 16 bits.
        if (total > kMaxHeaderBytes) return LhaStatus::Fail(LhaError::TooLarge, "header too large");
    }
    // Also keeps total - fixed below from wrapping.
    if (total < fixed) return BadHeader("header size too small");
    st = ReadMore(in, raw, total - fixed);
    if (!st.ok()) return st;
    h->compressedSize = LoadLe32(U8(raw) + 7);
    h->dataCrc = LoadLe16(U8(raw) + 21);
    h->osId = static_cast<uint8_t>(raw[23]);
    size_t crcAt = 0, chainEnd = 0;
    // The chain may end before total; ParseExtChain leaves any bytes after its closing zero size
    // unread, such as the pad byte SerializeHeader can add.
    st = ParseExtChain(raw, fixed, total, firstSize, width, h, &crcAt, &chainEnd);
    if (!st.ok()) return st;
    // Readers insist on the header CRC in these levels, so do we.
    if (crcAt == 0) return BadHeader("header CRC missing");
    if (!HeaderCrcMatches(raw, crcAt)) return BadHeader("header CRC error");
    h->headerSize = total;
    return LhaStatus::Ok();
}

void AppendExt(std::string& out, const LhaExtHeader& e, size_t width) {
    out.push_back(static_cast<char>(e.type));
    out += e.data;
    out.append(width, '\0');  // next size, patched by the caller
}

void PutLe16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void PutLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes the extended headers, each preceded by its size field (the first one's field is at
// `firstSizeAt`). Returns the offset of the header-CRC field or 0.
size_t WriteExtChain(std::string& out, const std::vector<LhaExtHeader>& exts, size_t firstSizeAt, size_t width) {
    // Each extension's size goes into the field before it, which is the previous extension's
    // trailing placeholder. The last placeholder stays zero and ends the chain; with no extensions
    // the caller's first field stays as it was.
    size_t sizeAt = firstSizeAt;
    size_t crcAt = 0;
    for (const LhaExtHeader& e : exts) {
        size_t start = out.size();
        // start is past the base header, so a returned 0 can only mean no CRC extension.
        if (e.type == kExtHeaderCrc) crcAt = start + 1;
        AppendExt(out, e, width);
        uint32_t size = static_cast<uint32_t>(out.size() - start);
        if (width == 2)
            PutLe16(out, sizeAt, size);
        else
            PutLe32(out, sizeAt, size);
        sizeAt = out.size() - width;
    }
    return crcAt;
}

// The CRC covers every header byte, so it must be patched after all other fields are final.
void PatchHeaderCrc(std::string& out, size_t crcAt) {
    if (crcAt == 0) return;
    out[crcAt] = out[crcAt + 1] = 0;
    PutLe16(out, crcAt, Crc16(U8(out), out.size()));
}

// Fills the 21-byte prefix; bytes 0 and 1 stay zero for the level's size and sum or total.
// originalSize keeps only its low 32 bits here.
void WritePrefix(std::string& out, const LhaEntryHeader& h, uint32_t sizeField7) {
    out.append(2, '\0');
    out += h.method;
    out.append(4, '\0');
    PutLe32(out, 7, sizeField7);
    out.append(4, '\0');
    PutLe32(out, 11, static_cast<uint32_t>(h.originalSize));
    out.append(4, '\0');
    PutLe32(out, 15, h.rawTime);
    out.push_back(static_cast<char>(h.attribute));
    out.push_back(static_cast<char>(h.level));
}

}  // namespace

// Returns the first extension of the type, or nullptr.
const LhaExtHeader* LhaEntryHeader::FindExt(uint8_t type) const {
    for (const LhaExtHeader& e : ext)
        if (e.type == type) return &e;
    return nullptr;
}

LhaExtHeader* LhaEntryHeader::FindExt(uint8_t type) {
    for (LhaExtHeader& e : ext)
        if (e.type == type) return &e;
    return nullptr;
}

// Removes every extension of the type, not just the first.
void LhaEntryHeader::RemoveExt(uint8_t type) {
    ext.erase(std::remove_if(ext.begin(), ext.end(), [&](const LhaExtHeader& e) { return e.type == type; }),
              ext.end());
}

// A file-name extension wins over the base name even when its data is empty.
std::string LhaEntryHeader::StoredName() const {
    if (const LhaExtHeader* e = FindExt(kExtFileName)) return e->data;
    return baseName;
}

std::string LhaEntryHeader::StoredDir() const {
    if (const LhaExtHeader* e = FindExt(kExtDirName)) return e->data;
    return {};
}

int64_t LhaEntryHeader::ModificationTime() const {
    // The extension holds two 64-bit counts of 100 ns since 1601, creation then modification.
    // Example: kFileTimeUnixEpoch + 15,000,000,000 gives 1500 seconds. Earlier times fall through
    // to the other sources.
    if (const LhaExtHeader* e = FindExt(kExtWindowsTime); e && e->data.size() >= 16) {
        const uint8_t* p = U8(e->data) + 8;  // creation, then modification
        uint64_t ft = LoadLe32(p) | (static_cast<uint64_t>(LoadLe32(p + 4)) << 32);
        if (ft >= static_cast<uint64_t>(kFileTimeUnixEpoch))
            return static_cast<int64_t>((ft - static_cast<uint64_t>(kFileTimeUnixEpoch)) / 10000000);
    }
    // At levels 2 and 3, rawTime is already Unix seconds.
    if (level >= 2) return rawTime;
    if (const LhaExtHeader* e = FindExt(kExtUnixTime); e && e->data.size() >= 4) return LoadLe32(U8(e->data));
    // A zero DOS time and a failed conversion both give -1, which the extractor takes as no time
    // to set.
    if (rawTime == 0) return -1;
    time_t t = DosDateTimeToTime(rawTime);
    return t == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

LhaStatus ReadEntryHeader(InFile& in, LhaEntryHeader* h, bool* end) {
    *h = LhaEntryHeader{};
    *end = false;
    // The first byte is read alone: end of file or a zero byte ends the archive without error.
    std::string raw(1, '\0');
    size_t got = in.Read(raw.data(), 1);
    if (got == 0) {
        if (in.Failed()) return LhaStatus::Fail(LhaError::Io, "read error");
        *end = true;
        return LhaStatus::Ok();
    }
    if (raw[0] == 0) {
        *end = true;
        return LhaStatus::Ok();
    }
    LhaStatus st = ReadMore(in, raw, kPrefix - 1);
    if (!st.ok()) return st;
    h->method.assign(raw, 2, 5);
    h->originalSize = LoadLe32(U8(raw) + 11);
    h->rawTime = LoadLe32(U8(raw) + 15);
    h->attribute = static_cast<uint8_t>(raw[19]);
    h->level = static_cast<uint8_t>(raw[20]);
    // Only the dashes are checked; which methods can be decoded is left to the extractor.
    if (h->method[0] != '-' || h->method[4] != '-') return BadHeader("no method id");
    switch (h->level) {
        case 0:
        case 1: st = ReadLevel01(in, raw, h); break;
        case 2:
        case 3: st = ReadLevel23(in, raw, h); break;
        default: return BadHeader("unknown header level");
    }
    if (!st.ok()) return st;
    // Run after the level reader so 64-bit sizes from an extension win.
    ApplyLargeSizes(h);
    return LhaStatus::Ok();
}

LhaStatus SerializeHeader(const LhaEntryHeader& h, std::string* result) {
    std::string out;
    switch (h.level) {
        case 0: {
            WritePrefix(out, h, static_cast<uint32_t>(h.compressedSize));
            // The name length must fit its one byte.
            if (h.baseName.size() > 255) return BadHeader("name too long for level 0");
            out.push_back(static_cast<char>(h.baseName.size()));
            out += h.baseName;
            out.append(2, '\0');
            PutLe16(out, out.size() - 2, h.dataCrc);
            out += h.baseExtra;
            // Byte 0 holds the total minus 2 in one byte, so the header cannot exceed 257 bytes.
            if (out.size() > 257) return BadHeader("name too long for level 0");
            out[0] = static_cast<char>(out.size() - 2);
            out[1] = static_cast<char>(Sum8(out, 2, out.size()));
            break;
        }
        case 1: {
            // The skip size depends on the extensions, so 0 goes in now and offset 7 is patched
            // below.
            WritePrefix(out, h, 0);
            if (h.baseName.size() > 255) return BadHeader("name too long for level 1");
            out.push_back(static_cast<char>(h.baseName.size()));
            out += h.baseName;
            out.append(2, '\0');
            PutLe16(out, out.size() - 2, h.dataCrc);
            out.push_back(static_cast<char>(h.osId));
            out += h.baseExtra;
            // Field the first extension's size goes into; it stays 0 when there are none.
            out.append(2, '\0');
            if (out.size() > 257) return BadHeader("name too long for level 1");
            const size_t base = out.size();
            size_t crcAt = WriteExtChain(out, h.ext, base - 2, 2);
            if (out.size() > kMaxHeaderBytes) return LhaStatus::Fail(LhaError::TooLarge, "header too large");
            // The skip counts extension bytes plus data, as ReadLevel01 subtracts them back.
            uint64_t skip = h.compressedSize + (out.size() - base);
            if (skip > 0xFFFFFFFFu) return LhaStatus::Fail(LhaError::TooLarge, "entry too large");
            PutLe32(out, 7, static_cast<uint32_t>(skip));
            // The size byte and sum cover the base only, and are set before PatchHeaderCrc because
            // the CRC covers them.
            out[0] = static_cast<char>(base - 2);
            out[1] = static_cast<char>(Sum8(out, 2, base));
            PatchHeaderCrc(out, crcAt);
            break;
        }
        case 2:
        case 3: {
            const size_t width = h.level == 2 ? 2 : 4;
            WritePrefix(out, h, static_cast<uint32_t>(h.compressedSize));
            out.append(2, '\0');
            PutLe16(out, 21, h.dataCrc);
            out.push_back(static_cast<char>(h.osId));
            // Word size 4 at 0 and the total at 24..27 put the first size field at 28, where
            // ReadLevel23 looks.
            if (h.level == 3) {
                PutLe16(out, 0, 4);
                out.append(4, '\0');  // total size, patched below
            }
            out.append(width, '\0');
            size_t crcAt = WriteExtChain(out, h.ext, out.size() - width, width);
            // ReadLevel23 refuses these levels without a header CRC.
            if (crcAt == 0) return BadHeader("header CRC field missing");
            // A level-2 size whose low byte is 0 would read as the end mark: pad one byte.
            if (h.level == 2 && (out.size() & 0xFF) == 0) out.push_back('\0');
            if (out.size() > kMaxHeaderBytes) return LhaStatus::Fail(LhaError::TooLarge, "header too large");
            // Written after padding, so the total counts the pad byte.
            if (h.level == 2)
                PutLe16(out, 0, static_cast<uint32_t>(out.size()));
            else
                PutLe32(out, 24, static_cast<uint32_t>(out.size()));
            PatchHeaderCrc(out, crcAt);
            break;
        }
        default:
            return BadHeader("unknown header level");
    }
    *result = std::move(out);
    return LhaStatus::Ok();
}

}  // namespace orvekan
