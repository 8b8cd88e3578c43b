#include "engine/armour.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "common/cp932.h"
#include "common/dos_time.h"
#include "common/durable_output.h"
#include "common/file_io.h"

namespace orvekan {
namespace {

constexpr char kCrLf[] = "\r\n";
constexpr uint8_t kTextEnd = 0x1A;
// Header mode delivers at most the magic and the header block.
constexpr size_t kHeaderModeBytes = 256;
// Marker lines are at most this long; longer lines are data and are decoded as they stream.
constexpr size_t kMarkerMax = 64;

inline char ArmourChar(unsigned v) { return static_cast<char>(v < 48 ? v + 0x40 : v); }

// Encodes up to 45 bytes into one data line (without its line end).
size_t EncodeLine(const uint8_t* in, size_t n, char* out) {
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        out[o++] = ArmourChar(in[i] >> 2);
        out[o++] = ArmourChar(((in[i] & 3) << 4) | (in[i + 1] >> 4));
        out[o++] = ArmourChar(((in[i + 1] & 0x0F) << 2) | (in[i + 2] >> 6));
        out[o++] = ArmourChar(in[i + 2] & 0x3F);
    }
    if (n - i == 1) {
        out[o++] = ArmourChar(in[i] >> 2);
        out[o++] = ArmourChar((in[i] & 3) << 4);
    } else if (n - i == 2) {
        out[o++] = ArmourChar(in[i] >> 2);
        out[o++] = ArmourChar(((in[i] & 3) << 4) | (in[i + 1] >> 4));
        out[o++] = ArmourChar((in[i + 1] & 0x0F) << 2);
    }
    return o;
}

// Bytes already in memory, read as a file that holds them.
class MemorySource {
public:
    MemorySource(const uint8_t* data, size_t n) : data_(data), left_(n) {}
    size_t Read(uint8_t* dst, size_t n) {
        const size_t take = std::min(n, left_);
        std::memcpy(dst, data_, take);
        data_ += take;
        left_ -= take;
        return take;
    }
    bool Failed() const { return false; }

private:
    const uint8_t* data_;
    size_t left_;
};

// Reads an armour file line by line in constant memory. A line ends at CR, at LF, or at CR LF
// (armour saved on Linux and mixed line ends read alike); blanks and tabs at a line's end are
// not part of it (mail clients add them when text is pasted); the byte 0x1A ends the text. Each
// line is handed out as its first kMarkerMax bytes (enough to recognise a marker) while every
// byte of it also goes through a callback, so lines of any length pass without being held whole.
template <typename Source>
class ArmourLineReader {
public:
    // Reads no more than `limit` bytes of the file.
    explicit ArmourLineReader(Source& in, uint64_t limit = UINT64_MAX) : in_(in), limit_(limit) {}

    // Reads the next line. `onByte` is called for each byte of the line. Returns false at the
    // end of the text (or on a read error: see Failed()) when no line was started.
    template <typename OnByte>
    bool Next(std::string& head, size_t& length, OnByte&& onByte) {
        head.clear();
        length = 0;
        bool any = false;
        std::string blanks;  // held back until a byte shows they are not at the line's end
        for (;;) {
            int c = Get();
            if (c < 0) return any;
            any = true;
            if (skipLf_) {
                skipLf_ = false;
                if (c == '\n') continue;
            }
            if (c == '\r' || c == '\n') {
                skipLf_ = c == '\r';
                return true;
            }
            if (IsBlank(static_cast<uint8_t>(c))) {
                blanks.push_back(static_cast<char>(c));
                continue;
            }
            for (char b : blanks) Take(static_cast<uint8_t>(b), head, length, onByte);
            blanks.clear();
            Take(static_cast<uint8_t>(c), head, length, onByte);
        }
    }

    bool Failed() const { return in_.Failed(); }

    // The common case without the byte-by-byte walk: when the next line lies whole in the
    // buffer (its line end included), holds no 0x1A and no blank, hands out its bytes and
    // consumes it.
    bool WholeLine(const uint8_t*& line, size_t& length) {
        if (ended_) return false;
        if (skipLf_ && pos_ < end_) {
            skipLf_ = false;
            if (buffer_[pos_] == '\n') ++pos_;
        }
        if (skipLf_ || pos_ >= end_) return false;
        const uint8_t* start = buffer_ + pos_;
        const uint8_t* stop = buffer_ + end_;
        const uint8_t* p = start;
        while (p < stop && *p != '\r' && *p != '\n') {
            if (*p == kTextEnd || IsBlank(*p)) return false;
            ++p;
        }
        if (p == stop) return false;
        line = start;
        length = static_cast<size_t>(p - start);
        pos_ += length + 1;
        skipLf_ = *p == '\r';
        return true;
    }

private:
    static bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

    template <typename OnByte>
    static void Take(uint8_t c, std::string& head, size_t& length, OnByte& onByte) {
        if (head.size() < kMarkerMax) head.push_back(static_cast<char>(c));
        ++length;
        onByte(c);
    }

    int Get() {
        if (ended_) return -1;
        if (pos_ == end_) {
            const uint64_t left = limit_ - read_;
            end_ = left == 0 ? 0 : in_.Read(buffer_, static_cast<size_t>(std::min<uint64_t>(sizeof buffer_, left)));
            read_ += end_;
            pos_ = 0;
            if (end_ == 0) {
                ended_ = true;
                return -1;
            }
        }
        const uint8_t c = buffer_[pos_++];
        if (c == kTextEnd) {
            ended_ = true;
            return -1;
        }
        return c;
    }

    Source& in_;
    uint64_t limit_;
    uint64_t read_ = 0;
    uint8_t buffer_[65536];
    size_t pos_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
    bool skipLf_ = false;
};

// Decodes one data line as its characters arrive. Each character's output depends on the next
// one, so one character is held back; whether the last one counts depends on the line's length,
// which is known only at its end.
class LineDecoder {
public:
    void Reset() {
        index_ = 0;
        hasPending_ = false;
    }

    template <typename Emit>
    void Feed(uint8_t c, Emit&& emit) {
        if (hasPending_) Decode(pending_, c, index_ - 1, emit);
        pending_ = c;
        hasPending_ = true;
        ++index_;
    }

    // A whole line at once; the same result as feeding its bytes one by one and finishing.
    template <typename Emit>
    void FeedLine(const uint8_t* c, size_t length, Emit&& emit) {
        const size_t m = (length < 72 && length % 4 != 0) ? length - 1 : length;
        size_t i = 0;
        for (; i + 4 <= m && i + 4 < length; i += 4) {
            emit(static_cast<uint8_t>(((c[i] & 0x3F) << 2) | ((c[i + 1] >> 4) & 3)));
            emit(static_cast<uint8_t>(((c[i + 1] & 0x0F) << 4) | ((c[i + 2] >> 2) & 0x0F)));
            emit(static_cast<uint8_t>(((c[i + 2] & 3) << 6) | (c[i + 3] & 0x3F)));
        }
        for (; i < m; ++i) Decode(c[i], i + 1 < length ? c[i + 1] : 0, i, emit);
    }

    // A line of 72 or more characters whose length is not a multiple of 4 decodes its last
    // character as if a character of value 0 followed it; shorter lines drop it.
    template <typename Emit>
    void Finish(Emit&& emit) {
        if (!hasPending_) return;
        const size_t length = index_;
        if (length >= 72 && length % 4 != 0) Decode(pending_, 0, length - 1, emit);
        hasPending_ = false;
    }

private:
    template <typename Emit>
    static void Decode(uint8_t c, uint8_t next, size_t i, Emit& emit) {
        switch (i % 4) {
            case 0:
                emit(static_cast<uint8_t>(((c & 0x3F) << 2) | ((next >> 4) & 3)));
                break;
            case 1:
                emit(static_cast<uint8_t>(((c & 0x0F) << 4) | ((next >> 2) & 0x0F)));
                break;
            case 2:
                emit(static_cast<uint8_t>(((c & 3) << 6) | (next & 0x3F)));
                break;
            default:
                break;
        }
    }

    size_t index_ = 0;
    uint8_t pending_ = 0;
    bool hasPending_ = false;
};

}  // namespace

std::string ArmourHeading(std::string_view title, std::string_view toName,
                          std::string_view fromName) {
    std::string heading;
    if (!title.empty()) heading.append("   Title : ").append(title).append(kCrLf);
    if (!toName.empty()) heading.append("   To    : ").append(toName).append(kCrLf);
    if (!fromName.empty()) heading.append("   From  : ").append(fromName).append(kCrLf);
    return heading;
}

ArmourWriter::ArmourWriter(OutFile& out) : out_(out), text_(kFlushSize + 64) {}

bool ArmourWriter::Begin(std::string_view heading, time_t now) {
    auto dateLine = Utf8ToCp932("<<親展文書>>  Date : " + ShortDateText(now) + "  Time : " +
                                LongTimeText(now) + kCrLf);
    auto headingBytes = Utf8ToCp932(heading);
    if (!dateLine || !headingBytes) return false;
    heading_ = *dateLine + *headingBytes;
    heading_.append(kArmourBegin).append(kCrLf).append(kArmourMethod).append(kCrLf);
    return true;
}

void ArmourWriter::Write(const uint8_t* data, size_t n) {
    if (held_ > 0) {
        const size_t take = std::min(n, kArmourBytesPerLine - held_);
        std::memcpy(line_ + held_, data, take);
        held_ += take;
        data += take;
        n -= take;
        if (held_ < kArmourBytesPerLine) return;
        PutLine(line_, kArmourBytesPerLine);
        held_ = 0;
    }
    for (; n >= kArmourBytesPerLine; data += kArmourBytesPerLine, n -= kArmourBytesPerLine) {
        PutLine(data, kArmourBytesPerLine);
    }
    std::memcpy(line_, data, n);
    held_ = n;
}

bool ArmourWriter::Finish() {
    if (held_ > 0) PutLine(line_, held_);
    held_ = 0;
    Flush();
    std::string end;
    end.append(kArmourEnd).append(kCrLf).push_back(static_cast<char>(kTextEnd));
    out_.Write(end.data(), end.size());
    return !out_.Failed();
}

// The heading goes out with the first text, so an armour that is never written to stays empty.
void ArmourWriter::Flush() {
    if (!heading_.empty()) {
        out_.Write(heading_.data(), heading_.size());
        heading_.clear();
    }
    out_.Write(text_.data(), used_);
    used_ = 0;
}

void ArmourWriter::PutLine(const uint8_t* data, size_t n) {
    char* line = text_.data() + used_;
    size_t length = EncodeLine(data, n, line);
    line[length++] = '\r';
    line[length++] = '\n';
    used_ += length;
    if (used_ >= kFlushSize) Flush();
}

int WriteArmour(const std::string& containerPath, const std::string& armourPath,
                std::string_view heading, time_t now) {
    if (now == 0) now = time(nullptr);
    InFile container;
    DurableOutput staged;
    OutFile& armour = staged.file();
    ArmourWriter writer(armour);
    if (!writer.Begin(heading, now)) return -3;
    if (!container.Open(containerPath)) return -1;
    if (!staged.Create(armourPath)) return -2;

    uint8_t in[64 * 1024];
    for (;;) {
        const size_t n = container.Read(in, sizeof in);
        if (n == 0 || container.Failed()) break;
        writer.Write(in, n);
        if (armour.Failed()) break;
    }
    if (!container.Failed()) writer.Finish();
    const bool readFailed = container.Failed();
    container.Close();
    if (readFailed) return -1;
    if (!staged.Commit()) return -2;
    return 0;
}

int DecodeArmour(const std::string& armourPath, const ArmourSink& sink) {
    InFile in;
    if (!in.Open(armourPath)) return -1;
    return DecodeArmour(in, sink);
}

int DecodeArmour(InFile& in, const ArmourSink& sink) { return DecodeArmour(in, sink, UINT64_MAX); }

namespace {

template <typename Source>
int DecodeFrame(Source& in, const ArmourSink& sink, uint64_t readLimit) {
    ArmourLineReader<Source> reader(in, readLimit);
    std::string head;
    size_t length = 0;
    auto ignore = [](uint8_t) {};

    // Frame start: the first BEGIN line, directly followed by the method line.
    bool begun = false;
    while (reader.Next(head, length, ignore)) {
        if (length == kArmourBegin.size() && head == kArmourBegin) {
            begun = true;
            break;
        }
    }
    if (reader.Failed() || !begun) return -1;
    if (!reader.Next(head, length, ignore) || length != kArmourMethod.size() ||
        head != kArmourMethod) {
        return -1;
    }

    bool stopped = false;
    // Decoded lines gather here and reach the sink in large pieces; the room is twice a piece,
    // so a line whole in the reader's buffer always fits behind a piece not yet full.
    constexpr size_t kPiece = 64 * 1024;
    // Not zeroed: only what was decoded into it is ever read, and a header look would
    // otherwise clear 128 KiB for 256 bytes.
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[2 * kPiece]);
    uint8_t* const out = buffer.get();
    constexpr size_t outSize = 2 * kPiece;
    size_t used = 0;
    auto deliver = [&]() {
        if (used > 0 && !stopped) stopped = !sink(out, used);
        used = 0;
    };
    // Decoded bytes of the current line wait here until the line is known not to be the END
    // marker; a line longer than any marker is flushed as it goes.
    uint8_t pending[kMarkerMax];
    size_t pendingSize = 0;
    auto flush = [&]() {
        if (used + pendingSize > outSize) deliver();
        std::memcpy(out + used, pending, pendingSize);
        used += pendingSize;
        pendingSize = 0;
        if (used >= kPiece) deliver();
    };
    auto emit = [&](uint8_t b) {
        pending[pendingSize++] = b;
        if (pendingSize == kMarkerMax) flush();
    };
    LineDecoder decoder;
    auto onByte = [&](uint8_t c) { decoder.Feed(c, emit); };

    while (!stopped) {
        const uint8_t* whole = nullptr;
        size_t wholeLength = 0;
        if (reader.WholeLine(whole, wholeLength)) {
            if (wholeLength == kArmourEnd.size() &&
                std::memcmp(whole, kArmourEnd.data(), wholeLength) == 0) {
                break;
            }
            if (used + wholeLength > outSize) deliver();
            uint8_t* to = out + used;
            decoder.Reset();
            decoder.FeedLine(whole, wholeLength, [&to](uint8_t b) { *to++ = b; });
            used = static_cast<size_t>(to - out);
            if (used >= kPiece) deliver();
            continue;
        }
        decoder.Reset();
        pendingSize = 0;
        if (!reader.Next(head, length, onByte)) break;
        if (length == kArmourEnd.size() && head == kArmourEnd) break;
        decoder.Finish(emit);
        flush();
    }
    deliver();
    return reader.Failed() ? -1 : 0;
}

}  // namespace

int DecodeArmour(InFile& in, const ArmourSink& sink, uint64_t readLimit) {
    return DecodeFrame(in, sink, readLimit);
}

int DecodeArmour(const uint8_t* data, size_t n, const ArmourSink& sink) {
    MemorySource in(data, n);
    return DecodeFrame(in, sink, n);
}

int ReadArmour(const std::string& armourPath, const std::string& containerPath, int mode,
               uint8_t* buffer, size_t bufferSize, size_t* delivered) {
    if (delivered) *delivered = 0;
    if (mode != kArmourFileMode) {
        const size_t limit = std::min(bufferSize, kHeaderModeBytes);
        size_t filled = 0;
        // Only the start of the file is read: deciding whether a file is an armour must not
        // read a large text file to its end.
        InFile in;
        if (!in.Open(armourPath)) return -1;
        const int status = DecodeArmour(in, [&](const uint8_t* data, size_t n) {
            const size_t take = std::min(n, limit - filled);
            if (take) std::memcpy(buffer + filled, data, take);
            filled += take;
            return filled < limit;
        }, kArmourHeaderReadLimit);
        if (status != 0) return status;
        if (delivered) *delivered = filled;
        return 0;
    }
    // The frame is looked for before the container is created, so a file without one never
    // truncates it.
    if (DecodeArmour(armourPath, [](const uint8_t*, size_t) { return false; }) != 0) return -1;
    DurableOutput staged;
    if (!staged.Create(containerPath)) return -2;
    const int status = DecodeArmour(armourPath, [&](const uint8_t* data, size_t n) {
        return staged.file().Write(data, n);
    });
    if (status != 0) return -1;
    if (!staged.Commit()) return -2;
    return 0;
}

}  // namespace orvekan
