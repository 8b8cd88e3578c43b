/*
 * Packs one regular file into a new single-entry level-2 archive. A placeholder header is written
 * first. The input is then read once through the -lh5- encoder into a CountingSink, which gives up
 * when its output reaches the input's size. In that case the output is cut back to the header, and
 * the input is read again and stored as -lh0-. Finally the header is serialized with the real
 * sizes and CRC and written over the placeholder at offset 0.
 */
#include "archiver/lha_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "archiver/crc16.h"
#include "archiver/lh5_encoder.h"
#include "archiver/lha_header.h"
#include "archiver/lha_names.h"
#include "common/byte_order.h"
#include "common/durable_output.h"
#include "common/file_io.h"
#include "common/file_system_calls.h"
#include "common/file_name.h"

namespace orvekan {
namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr uint64_t kMaxEntrySize = 0xFFFFFFFFu;  // the level-2 size fields are 32 bits

// Passes the compressed bytes on to the archive and gives up as soon as they are no smaller
// than the input: the entry will then be stored.
class CountingSink : public ByteSink {
public:
    CountingSink(OutFile& out, uint64_t limit) : out_(out), limit_(limit) {}
    bool Write(const uint8_t* data, size_t n) override {
        // The count is updated before the check, so a chunk that would bring the total to the
        // limit is refused whole and not written.
        count_ += n;
        if (count_ >= limit_) {
            tooBig_ = true;
            return false;
        }
        if (!out_.Write(data, n)) {
            ioFailed_ = true;
            return false;
        }
        return true;
    }
    uint64_t count() const { return count_; }
    bool tooBig() const { return tooBig_; }
    bool ioFailed() const { return ioFailed_; }

private:
    OutFile& out_;
    uint64_t limit_;
    uint64_t count_ = 0;
    bool tooBig_ = false;
    bool ioFailed_ = false;
};

LhaStatus IoError(const std::string& what) { return LhaStatus::Fail(LhaError::Io, what); }

// Copies the whole input behind the header as it is.
LhaStatus Stopped() { return LhaStatus::Fail(LhaError::Cancelled, "stopped by the caller"); }

// Progress is told about once per this many input bytes.
constexpr uint64_t kReportStep = 1024 * 1024;

// Rewinds the input and recomputes size and CRC from zero, replacing whatever the abandoned
// compression pass left in them.
LhaStatus StoreInput(InFile& in, OutFile& out, uint64_t* size, uint16_t* crc, uint64_t total,
                     const WorkControl& control) {
    if (!in.Seek(0)) return IoError("cannot rewind the input");
    std::vector<uint8_t> buf(kChunk);
    *size = 0;
    *crc = 0;
    uint64_t reported = 0;
    for (;;) {
        if (control.Cancelled()) return Stopped();
        size_t n = in.Read(buf.data(), buf.size());
        if (n == 0) break;
        *size += n;
        if (*size > kMaxEntrySize) return LhaStatus::Fail(LhaError::TooLarge, "file larger than 4 GiB");
        *crc = Crc16Update(*crc, buf.data(), n);
        if (!out.Write(buf.data(), n)) return IoError("write error");
        if (*size - reported >= kReportStep) {
            reported = *size;
            // Progress is capped at total, so a file that grew after fstat does not report more
            // than its stat size.
            control.Report(std::min(*size, total), total);
        }
    }
    if (in.Failed()) return IoError("read error");
    return LhaStatus::Ok();
}

}  // namespace

LhaStatus PackFile(const std::string& archivePath, const std::string& inputPath) {
    // The archive holds the plain file that is about to be encrypted: private to its owner.
    DurableOutput output;
    if (!output.Create(archivePath, 0600)) return IoError("cannot create a file beside the archive");
    const LhaStatus st = PackFileInto(output.file(), inputPath, std::string(PathName(inputPath)));
    if (!st.ok()) return st;
    if (!output.Commit()) return IoError("cannot put the new archive in place");
    return LhaStatus::Ok();
}

LhaStatus PackFileInto(OutFile& out, const std::string& inputPath, const std::string& storedName,
                       const WorkControl& control) {
    std::string cp932Name;
    LhaStatus st = NewEntryNameCp932(storedName, &cp932Name);
    if (!st.ok()) return st;

    InFile in;
    if (!in.Open(inputPath)) return IoError("cannot open the input file");
    in.ExpectSequentialReading();
    struct stat info {};
    if (fstat(in.Descriptor(), &info) != 0 || !S_ISREG(info.st_mode)) return IoError("input is not a regular file");
    const uint64_t statSize = static_cast<uint64_t>(info.st_size);
    if (statSize > kMaxEntrySize) return LhaStatus::Fail(LhaError::TooLarge, "file larger than 4 GiB");

    LhaEntryHeader h;
    h.level = 2;
    h.method = "-lh5-";
    h.osId = 'M';
    h.attribute = 0x20;
    // Level 2 keeps a 32-bit Unix time here. A modification time before 1970 or beyond 32 bits
    // becomes 0.
    h.rawTime = info.st_mtime >= 0 && info.st_mtime <= 0xFFFFFFFF ? static_cast<uint32_t>(info.st_mtime) : 0;
    std::string codePage(4, '\0');
    StoreLe32(reinterpret_cast<uint8_t*>(codePage.data()), 932);
    h.ext.push_back({kExtCodePage, codePage});
    h.ext.push_back({kExtFileName, cp932Name});
    h.ext.push_back({kExtHeaderCrc, std::string(2, '\0')});
    std::string header;
    st = SerializeHeader(h, &header);
    if (!st.ok()) return st;

    // This first header carries zero sizes and CRC. It only reserves the header's bytes and is
    // overwritten at the end.
    if (!out.Write(header.data(), header.size())) return IoError("write error");

    // First try -lh5-, reading the input once; fall back to storing when that is not smaller.
    uint64_t size = 0;
    uint16_t crc = 0;
    // An empty input skips the encoder and goes straight to StoreInput.
    bool stored = statSize == 0;
    if (!stored) {
        CountingSink sink(out, statSize);
        Lh5Encoder encoder(sink);
        std::vector<uint8_t> buf(kChunk);
        bool encoding = true;
        uint64_t reported = 0;
        for (;;) {
            if (control.Cancelled()) return Stopped();
            size_t n = in.Read(buf.data(), buf.size());
            if (n == 0) break;
            size += n;
            if (size > kMaxEntrySize) return LhaStatus::Fail(LhaError::TooLarge, "file larger than 4 GiB");
            crc = Crc16Update(crc, buf.data(), n);
            // The encoder refuses when the sink does, either at the size limit or on a write
            // error. The loop stops, and the sink's flags tell which case it was.
            if (!encoder.Write(buf.data(), n)) {
                encoding = false;
                break;
            }
            if (size - reported >= kReportStep) {
                reported = size;
                control.Report(std::min(size, statSize), statSize);
            }
        }
        if (in.Failed()) return IoError("read error");
        if (encoding) encoding = encoder.Finish();
        // This is checked before the store decision, so a write error is not taken for poor
        // compression and retried as storing.
        if (sink.ioFailed()) return IoError("write error");
        // Storing wins ties: a 1000-byte input whose compressed form is also 1000 bytes is stored.
        stored = !encoding || sink.count() >= size;
        if (!stored) h.compressedSize = sink.count();
    }
    if (stored) {
        // Drop what the encoder wrote and copy the input as it is.
        if (!out.Flush()) return IoError("write error");
        // Truncating to the header length drops every compressed byte. The seek puts the write
        // position back at the end of the header for StoreInput.
        if (::ftruncate(out.Descriptor(), static_cast<off_t>(header.size())) != 0 ||
            ::lseek(out.Descriptor(), static_cast<off_t>(header.size()), SEEK_SET) < 0)
            return IoError("cannot rewind the new archive");
        // Storing reads the input a second time, so its progress starts again.
        st = StoreInput(in, out, &size, &crc, statSize, control);
        if (!st.ok()) return st;
        h.method = "-lh0-";
        h.compressedSize = size;
    }
    h.originalSize = size;
    h.dataCrc = crc;
    const uint8_t endMark = 0;
    // The flush puts every buffered byte on the descriptor before the positioned write at offset
    // 0, which leaves the file position unchanged.
    if (!out.Write(&endMark, 1) || !out.Flush()) return IoError("write error");

    std::string finalHeader;
    st = SerializeHeader(h, &finalHeader);
    if (!st.ok()) return st;
    // A header of a different length would overlap the data, so the archive is refused instead.
    if (finalHeader.size() != header.size()) return IoError("header changed size");
    if (SystemCalls().PositionedWrite(out.Descriptor(), finalHeader.data(), finalHeader.size(), 0) !=
        static_cast<ssize_t>(finalHeader.size()))
        return IoError("cannot write the header");
    if (!out.Flush()) return IoError("write error");
    return LhaStatus::Ok();
}

}  // namespace orvekan
