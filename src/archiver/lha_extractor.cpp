#include "archiver/lha_extractor.h"

#include <algorithm>
#include <vector>

#include "archiver/crc16.h"
#include "archiver/lh_decoder.h"
#include "archiver/lha_header.h"
#include "archiver/lha_names.h"
#include "common/durable_output.h"
#include "common/file_io.h"
#include "common/file_system_calls.h"

namespace orvekan {
namespace {

// Writes an entry's data, and refuses every byte beyond the size its header declares, whatever
// the decoder makes of a crafted stream. Tells the caller how far the entry has come and
// refuses more once the caller has asked the work to stop.
class FileSink : public ByteSink {
public:
    FileSink(OutFile& out, uint64_t declared, const WorkControl& control)
        : out_(out), left_(declared), total_(declared), control_(control) {}
    bool Write(const uint8_t* data, size_t n) override {
        if (control_.Cancelled()) return false;
        if (n > left_) {
            exceeded_ = true;
            return false;
        }
        left_ -= n;
        const uint64_t written = total_ - left_;
        if (written - reported_ >= kReportStep) {
            reported_ = written;
            control_.Report(written, total_);
        }
        return out_.Write(data, n);
    }
    bool exceeded() const { return exceeded_; }

private:
    static constexpr uint64_t kReportStep = 1024 * 1024;
    OutFile& out_;
    uint64_t left_;
    uint64_t total_;
    const WorkControl& control_;
    uint64_t reported_ = 0;
    bool exceeded_ = false;
};

LhaStatus WriteError(const OutFile& out, const char* what) {
    if (IsDiskFullError(out.Error())) return LhaStatus::Fail(LhaError::DiskFull, "disk full");
    return LhaStatus::Fail(LhaError::Io, what);
}

LhaStatus CommitError(const DurableOutput& output) {
    if (output.DiskFull()) return LhaStatus::Fail(LhaError::DiskFull, "disk full");
    return LhaStatus::Fail(LhaError::Io, "cannot put the file in place");
}

// Dictionary bits per method, or 0 for a stored entry, -1 for a method we do not decode.
int MethodDictionaryBits(const std::string& method) {
    if (method == "-lh0-" || method == "-lz4-") return 0;
    if (method == "-lh5-") return 13;
    if (method == "-lh6-") return 15;
    if (method == "-lh7-") return 16;
    return -1;
}

LhaStatus CopyStored(InFile& in, uint64_t size, ByteSink& out, uint16_t* crc) {
    std::vector<uint8_t> buf(64 * 1024);
    *crc = 0;
    while (size > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(size, buf.size()));
        size_t got = in.Read(buf.data(), want);
        if (got == 0) {
            if (in.Failed()) return LhaStatus::Fail(LhaError::Io, "read error");
            return LhaStatus::Fail(LhaError::Truncated, "archive ends inside the data");
        }
        *crc = Crc16Update(*crc, buf.data(), got);
        if (!out.Write(buf.data(), got)) return LhaStatus::Fail(LhaError::Io, "write error");
        size -= got;
    }
    return LhaStatus::Ok();
}

// Decodes the entry into a fresh staged file for `finalPath`, checked and dated, not yet under
// its name.
LhaStatus DecodeEntry(InFile& in, const LhaEntryHeader& h, const std::string& finalPath, DurableOutput& output,
                      const WorkControl& control) {
    int dicBits = MethodDictionaryBits(h.method);
    if (!output.Create(finalPath)) return CommitError(output);
    // A file the disk cannot hold is refused before a byte is written.
    if (!output.HasRoomFor(h.originalSize)) return LhaStatus::Fail(LhaError::DiskFull, "not enough free space");
    FileSink sink(output.file(), h.originalSize, control);
    uint16_t crc = 0;
    LhaStatus st = dicBits == 0 ? CopyStored(in, h.compressedSize, sink, &crc)
                                : DecodeLhStream(in, h.compressedSize, h.originalSize, dicBits, sink, &crc);
    // The sink's refusal after a stop is no write error.
    if (control.Cancelled()) return LhaStatus::Fail(LhaError::Cancelled, "stopped by the caller");
    if (sink.exceeded()) return LhaStatus::Fail(LhaError::TooLarge, "data beyond the declared size");
    if (!st.ok()) return st.error == LhaError::Io ? WriteError(output.file(), "write error") : st;
    if (crc != h.dataCrc) return LhaStatus::Fail(LhaError::BadData, "data CRC error");
    const int64_t mtime = h.ModificationTime();
    if (mtime >= 0) output.SetModificationTime(static_cast<time_t>(mtime));
    if (!output.Close()) return CommitError(output);
    return LhaStatus::Ok();
}

LhaStatus ExtractEntry(InFile& in, const LhaEntryHeader& h, const std::string& dir,
                       const std::string& name, const WorkControl& control) {
    DurableOutput output;
    const LhaStatus st = DecodeEntry(in, h, dir + name, output, control);
    if (!st.ok()) return st;
    if (!output.Commit()) return CommitError(output);
    return LhaStatus::Ok();
}

// The checks every file entry must pass before its data is decoded.
LhaStatus CheckFileEntry(const LhaEntryHeader& h, const ExtractOptions& options) {
    if (MethodDictionaryBits(h.method) < 0)
        return LhaStatus::Fail(LhaError::UnsupportedMethod, "method " + h.method + " is not supported");
    if (MethodDictionaryBits(h.method) == 0 && h.compressedSize != h.originalSize)
        return LhaStatus::Fail(LhaError::BadHeader, "stored entry with two sizes");
    if (h.originalSize > options.maxOriginalSize)
        return LhaStatus::Fail(LhaError::TooLarge, "entry larger than allowed");
    return LhaStatus::Ok();
}

// Walks the archive's entries and hands each file entry that passes the checks to `visit`, with
// the input at the entry's data; directory entries are skipped. An archive without any file
// entry fails.
template <typename Visit>
LhaStatus ForEachFileEntry(InFile& in, const ExtractOptions& options, Visit&& visit) {
    uint64_t offset = 0;
    int files = 0;
    for (;;) {
        LhaEntryHeader h;
        bool end = false;
        LhaStatus st = ReadEntryHeader(in, &h, &end);
        if (!st.ok()) return st;
        if (end) break;
        offset += h.headerSize;
        if (!h.IsDirectory()) {
            st = CheckFileEntry(h, options);
            if (!st.ok()) return st;
            st = visit(h);
            if (!st.ok()) return st;
            ++files;
        }
        offset += h.compressedSize;
        if (!in.Seek(static_cast<int64_t>(offset))) return LhaStatus::Fail(LhaError::Io, "seek error");
    }
    if (files == 0) return LhaStatus::Fail(LhaError::Unsupported, "the archive holds no file");
    return LhaStatus::Ok();
}

}  // namespace

LhaStatus ExtractOnlyFile(InFile& in, const std::string& outputPath, const ExtractOptions& options) {
    DurableOutput output;
    int files = 0;
    const LhaStatus st = ForEachFileEntry(in, options, [&](const LhaEntryHeader& h) {
        if (++files > 1) return LhaStatus::Fail(LhaError::Unsupported, "the archive holds more than one file");
        return DecodeEntry(in, h, outputPath, output, options.control);
    });
    if (!st.ok()) return st;
    if (!output.Commit()) return CommitError(output);
    return LhaStatus::Ok();
}

LhaStatus ExtractArchive(const std::string& archivePath, const std::string& dir, const ExtractOptions& options) {
    if (!dir.empty() && dir.back() != '/') return LhaStatus::Fail(LhaError::BadCommand, "folder must end in /");
    InFile in;
    if (!in.Open(archivePath)) return LhaStatus::Fail(LhaError::Io, "cannot open the archive");
    return ForEachFileEntry(in, options, [&](const LhaEntryHeader& h) {
        std::string name;
        const LhaStatus st = ExtractedFileName(h, &name);
        if (!st.ok()) return st;
        return ExtractEntry(in, h, dir, name, options.control);
    });
}

}  // namespace orvekan
