#include "engine/age_armour.h"

#include <algorithm>
#include <cstring>

#include "engine/age_base64.h"

namespace orvekan {
namespace {

constexpr size_t kLineChars = 64;
constexpr size_t kLineBytes = 48;

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool AgeArmourReader::Fail() {
    if (failure_ == AgeStatus::kOk) {
        failure_ = raw_.failure() != AgeStatus::kOk ? raw_.failure() : AgeStatus::kArmourFailure;
    }
    return false;
}

bool AgeArmourReader::ReadByte(uint8_t& byte) {
    if (rawPos_ == rawEnd_) {
        rawEnd_ = raw_.Read(rawBuffer_.data(), rawBuffer_.size());
        rawPos_ = 0;
        if (rawEnd_ == 0) return false;
    }
    byte = rawBuffer_[rawPos_++];
    return true;
}

// A line without its LF or CR LF into line_. `sawLineEnd` is false when the input ended
// first. Lines of the armour are short: anything beyond the longest allowed line is a failure
// at once, so a huge line costs no memory.
bool AgeArmourReader::ReadLine(bool& sawLineEnd) {
    line_.clear();
    sawLineEnd = false;
    for (;;) {
        if (rawPos_ == rawEnd_) {
            rawEnd_ = raw_.Read(rawBuffer_.data(), rawBuffer_.size());
            rawPos_ = 0;
            if (rawEnd_ == 0) break;
        }
        const uint8_t* start = rawBuffer_.data() + rawPos_;
        const size_t available = rawEnd_ - rawPos_;
        const auto* newline = static_cast<const uint8_t*>(std::memchr(start, '\n', available));
        const size_t take = newline ? static_cast<size_t>(newline - start) : available;
        line_.append(reinterpret_cast<const char*>(start), take);
        rawPos_ += take;
        if (line_.size() > kLineChars + 1) return Fail();  // 64 characters and a CR
        if (newline) {
            ++rawPos_;
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            sawLineEnd = true;
            return true;
        }
    }
    if (raw_.failure() != AgeStatus::kOk) return Fail();
    return true;
}

// After the end line only whitespace may follow, to the end of the input.
bool AgeArmourReader::CheckTrailer() {
    uint8_t c = 0;
    while (ReadByte(c)) {
        if (!IsSpace(c)) return Fail();
    }
    if (raw_.failure() != AgeStatus::kOk) return Fail();
    return true;
}

bool AgeArmourReader::NextLine() {
    if (failure_ != AgeStatus::kOk || ended_) return false;
    const std::string& line = line_;
    bool sawLineEnd = false;
    if (!begun_) {
        uint8_t c = 0;
        for (;;) {
            if (!ReadByte(c)) return Fail();
            if (!IsSpace(c)) break;
        }
        --rawPos_;  // the first byte of the begin line
        if (!ReadLine(sawLineEnd)) return false;
        if (!sawLineEnd || line != kAgeArmourBegin) return Fail();
        begun_ = true;
    }
    if (!ReadLine(sawLineEnd)) return false;
    if (line == kAgeArmourEnd) {
        ended_ = true;
        if (!CheckTrailer()) return false;
        return false;
    }
    // A data line needs its line end; the last data line must come before the end line.
    if (!sawLineEnd || lastDataLine_ || line.empty() || line.size() > kLineChars) return Fail();
    // A whole line holds no padding; any other line is the last and must be padded.
    const bool padded = line.size() != kLineChars || line.back() == '=';
    if (padded) lastDataLine_ = true;
    size_t length = 0;
    if (!DecodeBase64Into(line, padded, decoded_.data(), decoded_.size(), length)) return Fail();
    decodedPos_ = 0;
    decodedEnd_ = length;
    return true;
}

size_t AgeArmourReader::Read(uint8_t* dst, size_t n) {
    size_t done = 0;
    while (done < n) {
        if (decodedPos_ == decodedEnd_ && !NextLine()) break;
        const size_t take = std::min(n - done, decodedEnd_ - decodedPos_);
        std::memcpy(dst + done, decoded_.data() + decodedPos_, take);
        decodedPos_ += take;
        done += take;
    }
    return done;
}

void AgeArmourWriter::Begin() {
    if (begun_) return;
    text_.append(kAgeArmourBegin).push_back('\n');
    begun_ = true;
}

bool AgeArmourWriter::Emit() {
    const bool ok = sink_(reinterpret_cast<const uint8_t*>(text_.data()), text_.size());
    text_.clear();
    return ok;
}

bool AgeArmourWriter::Write(const uint8_t* data, size_t n) {
    Begin();
    // First the line an earlier call left unfinished.
    if (!pending_.empty()) {
        const size_t take = std::min(n, kLineBytes - pending_.size());
        pending_.insert(pending_.end(), data, data + take);
        data += take;
        n -= take;
        if (pending_.size() < kLineBytes) return true;
        AppendBase64Padded(pending_.data(), kLineBytes, text_);
        text_.push_back('\n');
        pending_.clear();
    }
    // Then whole lines straight from the caller's bytes, without copying them first.
    const size_t lines = n / kLineBytes;
    const size_t at = text_.size();
    text_.resize(at + lines * (kLineChars + 1));
    char* out = text_.data() + at;
    for (size_t i = 0; i < lines; ++i) {
        out += EncodeBase64PaddedInto(data + i * kLineBytes, kLineBytes, out);
        *out++ = '\n';
    }
    pending_.assign(data + lines * kLineBytes, data + n);
    // The text goes out in large writes: a whole batch of chunks at a time.
    if (text_.size() < 64 * 1024) return true;
    return Emit();
}

bool AgeArmourWriter::Finish() {
    Begin();
    if (!pending_.empty()) {
        AppendBase64Padded(pending_.data(), pending_.size(), text_);
        text_.push_back('\n');
        pending_.clear();
    }
    text_.append(kAgeArmourEnd).push_back('\n');
    return Emit();
}

}  // namespace orvekan
