/*
 * Rewrites an archive into a sibling output with its single file entry renamed. Headers are read
 * in order, the one non-directory entry gets the new name through SetName, and every header is
 * serialized again with its compressed data copied unchanged. Directory entries pass through
 * without being renamed. Commit is reached only after the end mark, so any early return never
 * replaces the archive.
 */
#include "archiver/lha_renamer.h"

#include <sys/stat.h>

#include <vector>

#include "archiver/lha_header.h"
#include "archiver/lha_names.h"
#include "common/byte_order.h"
#include "common/durable_output.h"
#include "common/file_io.h"

namespace orvekan {
namespace {

// Longest names readers accept in the base header (libarchive refuses longer ones).
constexpr size_t kMaxLevel0Name = 221;
constexpr size_t kMaxLevel1Name = 230;

LhaStatus IoError(const std::string& what) { return LhaStatus::Fail(LhaError::Io, what); }

LhaStatus SetName(LhaEntryHeader& h, const std::string& cp932) {
    if (h.level <= 1) {
        LhaExtHeader* extName = h.FindExt(kExtFileName);
        if (extName) extName->data = cp932;
        // Level 0 always, level 1 when the base name is in use: keep its directory part.
        if (h.level == 0 || !h.baseName.empty() || !extName) {
            std::string path = StoredDirPart(h.baseName) + cp932;
            if (path.size() > (h.level == 0 ? kMaxLevel0Name : kMaxLevel1Name))
                return LhaStatus::Fail(LhaError::BadName, "name too long for this header level");
            h.baseName = path;
        }
    } else if (LhaExtHeader* extName = h.FindExt(kExtFileName)) {
        extName->data = cp932;
    } else {
        h.ext.push_back({kExtFileName, cp932});
    }
    h.RemoveExt(kExtUtf16Name);
    if (LhaExtHeader* cp = h.FindExt(kExtCodePage); cp && cp->data.size() >= 4)
        StoreLe32(reinterpret_cast<uint8_t*>(cp->data.data()), 932);
    return LhaStatus::Ok();
}

LhaStatus CopyData(InFile& in, OutFile& out, uint64_t size) {
    std::vector<uint8_t> buf(64 * 1024);
    while (size > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(size, buf.size()));
        size_t got = in.Read(buf.data(), want);
        // A zero-byte read ends the copy. Failed() tells a read error apart from an archive
        // shorter than the declared compressed size.
        if (got == 0) {
            if (in.Failed()) return IoError("read error");
            return LhaStatus::Fail(LhaError::Truncated, "archive ends inside the data");
        }
        if (!out.Write(buf.data(), got)) return IoError("write error");
        size -= got;
    }
    return LhaStatus::Ok();
}

}  // namespace

LhaStatus RenameEntry(const std::string& archivePath, const std::string& newNameUtf8) {
    std::string cp932;
    LhaStatus st = NewEntryNameCp932(newNameUtf8, &cp932);
    if (!st.ok()) return st;

    InFile in;
    if (!in.Open(archivePath)) return IoError("cannot open the archive");
    // The new archive keeps the old one's permissions.
    struct stat info {};
    if (fstat(in.Descriptor(), &info) != 0) return IoError("cannot read the archive's permissions");
    DurableOutput output;
    // Only permission bits are kept; the mask drops the setuid, setgid and sticky bits.
    if (!output.Create(archivePath, info.st_mode & 0777)) return IoError("cannot create a file beside the archive");
    OutFile& out = output.file();

    int files = 0;
    for (;;) {
        LhaEntryHeader h;
        bool end = false;
        st = ReadEntryHeader(in, &h, &end);
        if (!st.ok()) return st;
        if (end) break;
        if (!h.IsDirectory()) {
            // This is checked while streaming, so a second file entry stops the work after the
            // first was already written to the output, which is then never committed.
            if (++files > 1) return LhaStatus::Fail(LhaError::Unsupported, "more than one file in the archive");
            st = SetName(h, cp932);
            if (!st.ok()) return st;
        }
        std::string header;
        st = SerializeHeader(h, &header);
        if (!st.ok()) return st;
        if (!out.Write(header.data(), header.size())) return IoError("write error");
        st = CopyData(in, out, h.compressedSize);
        if (!st.ok()) return st;
    }
    if (files == 0) return LhaStatus::Fail(LhaError::Unsupported, "the archive holds no file");
    const uint8_t endMark = 0;
    if (!out.Write(&endMark, 1)) return IoError("write error");
    if (!output.Commit()) return IoError("cannot put the new archive in place");
    return LhaStatus::Ok();
}

}  // namespace orvekan
