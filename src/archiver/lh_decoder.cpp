/*
 * Decodes one compressed entry stream into a sink while computing its CRC-16. BitReader pulls bits
 * most significant first from a slice of the archive bounded by the compressed size into a 64-bit
 * accumulator. Past that slice it feeds zero bytes and counts them, so a cut stream can be told
 * apart from normal look-ahead. Decoder reads blocks, each a 16-bit symbol count, a pre-tree, a
 * literal/length tree coded through the pre-tree, and a position tree, then the symbols. Decoded
 * bytes go into a 128 KiB circular window that is flushed to the sink whenever it fills and once
 * at the end.
 */
#include "archiver/lh_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archiver/crc16.h"
#include "archiver/huffman.h"
#include "archiver/lh_constants.h"
#include "common/file_io.h"

namespace orvekan {
namespace {

// Size of each read from the archive into the BitReader's buffer; the last read is shorter when
// fewer bytes of the stream remain.
constexpr size_t kInputChunk = 64 * 1024;
// Zero bytes a reader may look ahead past the end of the stream (our bit buffer peeks up to
// 8 bytes); consuming more than this means the stream was cut.
constexpr uint64_t kPastEndSlack = 8;
// Must stay a power of two, because window positions wrap by masking with kOutWindow - 1.
constexpr size_t kOutWindow = size_t{1} << 17;  // at least the largest dictionary (64 KiB)

// acc_ holds count_ valid bits aligned to bit 63, so the next bit of the stream is always the top
// bit. left_ caps the bytes ever taken from the input at the stream's stated size.
class BitReader {
public:
    BitReader(InFile& in, uint64_t size) : in_(in), left_(size), buf_(kInputChunk) {}

    // Makes sure at least 32 bits are buffered; past the end it feeds zeros and counts them.
    void Refill() {
        // Each byte goes just under the bits already held. Stopping once count_ passes 56 leaves
        // 57 to 64 bits. Past the end nothing is OR-ed in; the low bits of acc_ are already zero
        // from earlier shifts, so count_ grows over zero bits.
        while (count_ <= 56) {
            if (pos_ == len_ && !Load()) {
                ++zeroBytes_;
                count_ += 8;
                continue;
            }
            acc_ |= static_cast<uint64_t>(buf_[pos_++]) << (56 - count_);
            count_ += 8;
        }
    }
    uint32_t Peek(int n) {
        if (count_ < n) Refill();
        // Returns the top n bits without consuming them. Example: with acc_ starting 1011, Peek(3)
        // gives 5.
        return static_cast<uint32_t>(acc_ >> (64 - n));
    }
    void Skip(int n) {
        acc_ <<= n;
        count_ -= n;
    }
    uint32_t Get(int n) {
        // Peek(0) would shift a 64-bit value by 64, which C++ leaves undefined, so a zero-width
        // read returns 0 without touching the buffer.
        if (n == 0) return 0;
        uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    bool ReadFailed() const { return readFailed_; }
    // True when more zero bytes than a look-ahead needs were taken past the end.
    bool Overrun() const {
        // Whole bytes still buffered. While every fed zero byte is among them, the stream has only
        // looked ahead. Example: 3 zero bytes fed with count_ 16 leaves 2 unread, so one zero byte
        // was consumed.
        uint64_t unread = static_cast<uint64_t>(count_) / 8;
        return zeroBytes_ > unread;
    }
    // More than 16 zero bytes fed means decoding has gone far past any look-ahead; loops test this
    // so a cut stream cannot spin on endless zeros.
    bool FarPastEnd() const { return zeroBytes_ > kPastEndSlack + 8; }
    // True when the file ended before the stream's stated size.
    bool Cut() const { return cut_; }

private:
    bool Load() {
        // Reads never go past the stated size, so bytes after this entry's data are not taken as
        // stream.
        if (left_ == 0 || readFailed_) return false;
        size_t want = static_cast<size_t>(std::min<uint64_t>(left_, buf_.size()));
        size_t got = in_.Read(buf_.data(), want);
        // Zero bytes before left_ reaches zero means the file ended early or failed, as Failed()
        // tells. left_ is zeroed so every later Load returns false at once.
        if (got == 0) {
            readFailed_ = in_.Failed();
            cut_ = true;
            left_ = 0;
            return false;
        }
        left_ -= got;
        pos_ = 0;
        len_ = got;
        return true;
    }

    InFile& in_;
    uint64_t left_;
    std::vector<uint8_t> buf_;
    size_t pos_ = 0, len_ = 0;
    uint64_t acc_ = 0;
    int count_ = 0;
    uint64_t zeroBytes_ = 0;
    bool readFailed_ = false;
    bool cut_ = false;
};

// Window, CRC and remaining count are never reset, so each entry needs its own Decoder, run once.
class Decoder {
public:
    // np_ counts position codes, one more than the dictionary bits (14 for 13 bits); pbit_ is the
    // width of their count field.
    Decoder(InFile& in, uint64_t compressed, uint64_t original, int dicBits, ByteSink& out)
        : bits_(in, compressed), remaining_(original), out_(out), np_(dicBits + 1),
          pbit_(dicBits >= 15 ? 5 : 4), window_(kOutWindow, 0x20) {}

    LhaStatus Run(uint16_t* crc) {
        LhaStatus st = DecodeAll(crc);
        // Whatever went wrong, an archive that ended before the entry's data did is reported as
        // cut, not as a damaged stream.
        if (!st.ok() && st.error != LhaError::Io && bits_.Cut())
            return Fail(LhaError::Truncated, "archive ends inside the data");
        return st;
    }

private:
    LhaStatus DecodeAll(uint16_t* crc) {
        while (remaining_ > 0) {
            if (bits_.FarPastEnd()) return Fail(LhaError::Truncated, "compressed data ends early");
            // Number of symbols, literals and matches together, coded with this block's three
            // trees.
            uint32_t blockSize = bits_.Get(16);
            if (blockSize == 0) return Fail(LhaError::BadData, "empty block");
            // The pre-tree is read first because ReadCLengths decodes the literal/length code
            // lengths through tTree_.
            if (!ReadPtLengths(kNt, kTbit, 3, &tTree_)) return Fail(LhaError::BadData, "bad pre-tree");
            if (!ReadCLengths()) return Fail(LhaError::BadData, "bad literal/length tree");
            // special -1 never equals i, which is at least 1 there, so the position tree has no
            // zero-run field.
            if (!ReadPtLengths(np_, pbit_, -1, &pTree_)) return Fail(LhaError::BadData, "bad position tree");
            LhaStatus st = DecodeSymbols(blockSize);
            if (!st.ok()) return st;
        }
        // A read error is reported ahead of truncation, and only zero bytes consumed beyond the
        // look-ahead count as truncation.
        if (bits_.ReadFailed()) return Fail(LhaError::Io, "read error in compressed data");
        if (bits_.Overrun()) return Fail(LhaError::Truncated, "compressed data ends early");
        if (!FlushWindow()) return Fail(LhaError::Io, "write error");
        *crc = crc_;
        return LhaStatus::Ok();
    }

    static LhaStatus Fail(LhaError e, const char* what) { return LhaStatus::Fail(e, what); }

    // 3-bit lengths, 7 and more in unary; the pre-tree has a 2-bit zero run after entry 3.
    bool ReadPtLengths(int nmax, int nbit, int special, HuffmanDecoder* tree) {
        // n lengths are sent; symbols from n to nmax keep length 0. An n of 0 means a one-symbol
        // tree whose symbol follows in the same width.
        int n = static_cast<int>(bits_.Get(nbit));
        if (n == 0) {
            int sym = static_cast<int>(bits_.Get(nbit));
            if (sym >= nmax) return false;
            tree->BuildSingle(sym);
            return true;
        }
        if (n > nmax) return false;
        uint8_t len[32] = {};
        int i = 0;
        while (i < n) {
            // Example: bits 111 then 1, 1, 0 give 7 + 2 = 9. A length above kMaxCodeLength fails
            // the table.
            int k = static_cast<int>(bits_.Get(3));
            if (k == 7) {
                while (bits_.Get(1) == 1) {
                    if (++k > kMaxCodeLength) return false;
                }
            }
            len[i++] = static_cast<uint8_t>(k);
            // For the pre-tree (special 3), a 2-bit count of 0 to 3 zero lengths follows the third
            // length.
            if (i == special) {
                int zeros = static_cast<int>(bits_.Get(2));
                while (zeros-- > 0 && i < nmax) len[i++] = 0;
            }
        }
        return tree->Build(len, nmax);
    }

    bool ReadCLengths() {
        int n = static_cast<int>(bits_.Get(kCbit));
        if (n == 0) {
            int sym = static_cast<int>(bits_.Get(kCbit));
            if (sym >= kNc) return false;
            cTree_.BuildSingle(sym);
            return true;
        }
        if (n > kNc) return false;
        uint8_t len[kNc] = {};
        int i = 0;
        while (i < n) {
            int tl = 0;
            int t = tTree_.Decode(bits_.Peek(16), &tl);
            if (t < 0) return false;
            bits_.Skip(tl);
            // Pre-tree symbols above 2 carry a code length of t - 2.
            if (t > 2) {
                len[i++] = static_cast<uint8_t>(t - 2);
                continue;
            }
            // Symbols 0 to 2 are zero runs: 0 is one zero, 1 is 3 to 18 zeros from 4 more bits, 2
            // is 20 to 531 zeros from 9 bits. Example: symbol 2 followed by 5 gives 25 zeros.
            int run = t == 0 ? 1 : t == 1 ? static_cast<int>(bits_.Get(4)) + 3
                                           : static_cast<int>(bits_.Get(kCbit)) + 20;
            // A run past the sent count is refused, which also keeps writes inside len.
            if (run > n - i) return false;
            while (run-- > 0) len[i++] = 0;
        }
        return cTree_.Build(len, kNc);
    }

    LhaStatus DecodeSymbols(uint32_t count) {
        const size_t mask = kOutWindow - 1;
        uint8_t* win = window_.data();
        // A block ends after count symbols, or earlier once the entry's declared bytes are all
        // produced.
        for (uint32_t k = 0; k < count && remaining_ > 0; ++k) {
            // Refilling first makes any zero bytes fed past the end visible to FarPastEnd before
            // another symbol is decoded.
            bits_.Refill();
            if (bits_.FarPastEnd()) return Fail(LhaError::Truncated, "compressed data ends early");
            int cl = 0;
            int c = cTree_.Decode(bits_.Peek(16), &cl);
            if (c < 0) return Fail(LhaError::BadData, "invalid code");
            bits_.Skip(cl);
            if (c < 256) {
                win[wpos_++] = static_cast<uint8_t>(c);
                --remaining_;
                if (wpos_ == kOutWindow && !FlushWindow()) return Fail(LhaError::Io, "write error");
                continue;
            }
            // Codes from 256 up are matches: code 256 is length 3, code 509 length 256.
            size_t len = static_cast<size_t>(c - 256 + kMinMatch);
            int pl = 0;
            int pc = pTree_.Decode(bits_.Peek(16), &pl);
            if (pc < 0) return Fail(LhaError::BadData, "invalid position code");
            bits_.Skip(pl);
            // Codes 0 and 1 are the distance itself. Code pc above 1 puts pc - 1 extra bits under
            // a leading 1. Example: pc 5 with extra bits 0011 gives 16 | 3 = 19, so copying starts
            // 20 bytes back.
            uint32_t p = pc <= 1 ? static_cast<uint32_t>(pc)
                                 : (1u << (pc - 1)) | bits_.Get(pc - 1);
            // Checked before copying so the output never grows past the declared size.
            if (len > remaining_) return Fail(LhaError::BadData, "match runs past the end");
            // A match may reach before the first byte (readers fill the window with spaces), but
            // never further back than the dictionary.
            size_t src = (wpos_ + kOutWindow - p - 1) & mask;
            remaining_ -= len;
            // Neither range wraps, and the source ends before the destination begins (distance p +
            // 1 at least len), so a block copy matches a byte copy.
            if (src + len <= kOutWindow && wpos_ + len <= kOutWindow && p + 1 >= len) {
                std::memcpy(win + wpos_, win + src, len);
                wpos_ += len;
            } else if (src + len <= kOutWindow && wpos_ + len <= kOutWindow) {
                for (size_t j = 0; j < len; ++j) win[wpos_ + j] = win[src + j];
                wpos_ += len;
            } else {
                // A range crosses the window end: src wraps through the mask, and the window is
                // flushed each time the write position reaches the end.
                for (size_t j = 0; j < len; ++j) {
                    win[wpos_++] = win[src];
                    src = (src + 1) & mask;
                    if (wpos_ == kOutWindow && !FlushWindow()) return Fail(LhaError::Io, "write error");
                }
            }
            // The unwrapped paths can end exactly at the window end; flushing here wraps wpos_
            // before the next write.
            if (wpos_ == kOutWindow && !FlushWindow()) return Fail(LhaError::Io, "write error");
        }
        return LhaStatus::Ok();
    }

    // Hands bytes from flushed_ to wpos_ to the CRC and the sink. A full window wraps wpos_ to 0,
    // but its bytes stay in place as history for later matches.
    bool FlushWindow() {
        if (wpos_ > flushed_) {
            crc_ = Crc16Update(crc_, window_.data() + flushed_, wpos_ - flushed_);
            if (!out_.Write(window_.data() + flushed_, wpos_ - flushed_)) return false;
        }
        if (wpos_ == kOutWindow) wpos_ = 0;
        flushed_ = wpos_;
        return true;
    }

    BitReader bits_;
    uint64_t remaining_;
    ByteSink& out_;
    const int np_;
    const int pbit_;
    std::vector<uint8_t> window_;
    // wpos_ is the next write offset in window_, flushed_ the first byte not yet given to the
    // sink.
    size_t wpos_ = 0, flushed_ = 0;
    uint16_t crc_ = 0;
    HuffmanDecoder tTree_, cTree_, pTree_;
};

}  // namespace

LhaStatus DecodeLhStream(InFile& in, uint64_t compressedSize, uint64_t originalSize, int dicBits,
                         ByteSink& out, uint16_t* crc) {
    Decoder d(in, compressedSize, originalSize, dicBits, out);
    return d.Run(crc);
}

}  // namespace orvekan
