// LHA entry headers of levels 0, 1, 2 and 3: reading with every size checked against the bytes
// actually present, verifying the level-0/1 checksum and the header CRC, and writing a header
// back (after a rename, or a new level-2 header for packing) with its sums recomputed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archiver/lha_status.h"

namespace orvekan {

class InFile;

// Extended header types we look at.
enum : uint8_t {
    kExtHeaderCrc = 0x00,
    kExtFileName = 0x01,
    kExtDirName = 0x02,
    kExtWindowsTime = 0x41,
    kExtLargeSize = 0x42,
    kExtUtf16Name = 0x44,
    kExtUtf16Dir = 0x45,
    kExtCodePage = 0x46,
    kExtUnixTime = 0x54,
};

// Bounds on what we accept: the level-2 size field is 16 bits, and we hold the other levels'
// extended headers to the same 64 KiB.
constexpr size_t kMaxHeaderBytes = 65535;

struct LhaExtHeader {
    uint8_t type = 0;
    std::string data;
};

struct LhaEntryHeader {
    int level = 2;
    std::string method = "-lh0-";  // five bytes
    uint64_t compressedSize = 0;
    uint64_t originalSize = 0;
    uint32_t rawTime = 0;     // offset 15: DOS date-time (levels 0, 1) or Unix time (2, 3)
    uint8_t attribute = 0x20; // offset 19
    uint16_t dataCrc = 0;
    uint8_t osId = 'M';
    std::string baseName;     // name field of the level-0/1 base header (raw bytes)
    std::string baseExtra;    // bytes after the OS id (level 1) or CRC (level 0), kept as read
    std::vector<LhaExtHeader> ext;

    // Filled by ReadEntryHeader.
    uint64_t headerSize = 0;  // bytes from the first header byte to the data

    const LhaExtHeader* FindExt(uint8_t type) const;
    LhaExtHeader* FindExt(uint8_t type);
    void RemoveExt(uint8_t type);

    // Name and directory as stored (CP932 or whatever the packer used), raw bytes. The directory
    // uses the stored separators ("\", "/" or 0xFF).
    std::string StoredName() const;
    std::string StoredDir() const;
    // Modification time as Unix time, or -1 when the header carries none that is valid.
    int64_t ModificationTime() const;
    bool IsDirectory() const { return method == "-lhd-"; }
};

// Reads one header at the current position. `*end` is set when the archive's end mark (a zero
// byte) or the end of the file is met instead. Checksum and header CRC are verified.
LhaStatus ReadEntryHeader(InFile& in, LhaEntryHeader* header, bool* end);

// The header's bytes, with sizes, checksum and header CRC computed. Level 1 skip size is
// computed from compressedSize and the extended headers. Fails when the header cannot hold
// its content (a name too long for level 0, more than 64 KiB of extended headers, ...).
LhaStatus SerializeHeader(const LhaEntryHeader& header, std::string* out);

}  // namespace orvekan
