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

// A line without its LF or CR LF. `sawLineEnd` is false when the input ended first. Lines of
// the armour are short: anything beyond the longest allowed line is a failure at once, so a
// huge line costs no memory.
bool AgeArmourReader::ReadLine(std::string& line, bool& sawLineEnd) {
    line.clear();
    sawLineEnd = false;
    uint8_t c = 0;
    while (ReadByte(c)) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            sawLineEnd = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
        if (line.size() > kLineChars + 1) return Fail();  // 64 characters and a CR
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
    std::string line;
    bool sawLineEnd = false;
    if (!begun_) {
        uint8_t c = 0;
        for (;;) {
            if (!ReadByte(c)) return Fail();
            if (!IsSpace(c)) break;
        }
        --rawPos_;  // the first byte of the begin line
        if (!ReadLine(line, sawLineEnd)) return false;
        if (!sawLineEnd || line != kAgeArmourBegin) return Fail();
        begun_ = true;
    }
    if (!ReadLine(line, sawLineEnd)) return false;
    if (line == kAgeArmourEnd) {
        ended_ = true;
        if (!CheckTrailer()) return false;
        return false;
    }
    // A data line needs its line end; the last data line must come before the end line.
    if (!sawLineEnd || lastDataLine_ || line.empty() || line.size() > kLineChars) return Fail();
    std::optional<Bytes> bytes;
    if (line.size() == kLineChars && line.back() != '=') {
        bytes = DecodeBase64Raw(line);
    } else {
        lastDataLine_ = true;
        bytes = DecodeBase64Padded(line);
    }
    if (!bytes || bytes->size() > kLineBytes) return Fail();
    std::copy(bytes->begin(), bytes->end(), decoded_.begin());
    decodedPos_ = 0;
    decodedEnd_ = bytes->size();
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

bool AgeArmourWriter::Flush(bool all) {
    if (!begun_) {
        text_.append(kAgeArmourBegin).push_back('\n');
        begun_ = true;
    }
    size_t pos = 0;
    while (pending_.size() - pos >= kLineBytes) {
        text_ += EncodeBase64Padded(pending_.data() + pos, kLineBytes);
        text_.push_back('\n');
        pos += kLineBytes;
    }
    if (all && pos < pending_.size()) {
        text_ += EncodeBase64Padded(pending_.data() + pos, pending_.size() - pos);
        text_.push_back('\n');
        pos = pending_.size();
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (all) text_.append(kAgeArmourEnd).push_back('\n');
    const bool ok = sink_(reinterpret_cast<const uint8_t*>(text_.data()), text_.size());
    text_.clear();
    return ok;
}

bool AgeArmourWriter::Write(const uint8_t* data, size_t n) {
    pending_.insert(pending_.end(), data, data + n);
    if (pending_.size() < 64 * 1024) return true;
    return Flush(false);
}

bool AgeArmourWriter::Finish() { return Flush(true); }

}  // namespace orvekan
