// The age armour: an age file as base64 lines of 64 characters between
// "-----BEGIN AGE ENCRYPTED FILE-----" and "-----END AGE ENCRYPTED FILE-----".
//
// The reader is strict, because a lax one would let the same file be spelt in many ways: only
// whitespace before and after the block, LF or CR LF line ends, every line 64 characters but
// the last (1 to 64, padded), canonical base64, nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/age_source.h"

namespace orvekan {

constexpr std::string_view kAgeArmourBegin = "-----BEGIN AGE ENCRYPTED FILE-----";
constexpr std::string_view kAgeArmourEnd = "-----END AGE ENCRYPTED FILE-----";

// Decodes an armour from `raw` as its bytes are asked for, in constant memory. A violation
// anywhere, up to the end of the input, ends the data with failure() == kArmourFailure; the
// end of the data is only reported once everything after the end line has been checked.
class AgeArmourReader : public AgeSource {
public:
    explicit AgeArmourReader(AgeSource& raw) : raw_(raw) {}
    size_t Read(uint8_t* dst, size_t n) override;
    AgeStatus failure() const override { return failure_; }

private:
    bool NextLine();  // decodes the next line into decoded_; false at the end or on a failure
    bool Fail();
    bool ReadByte(uint8_t& byte);
    bool ReadLine(bool& sawLineEnd);
    bool CheckTrailer();
    AgeSource& raw_;
    AgeStatus failure_ = AgeStatus::kOk;
    bool begun_ = false;
    bool lastDataLine_ = false;
    bool ended_ = false;
    std::vector<uint8_t> rawBuffer_ = std::vector<uint8_t>(64 * 1024);
    size_t rawPos_ = 0;
    size_t rawEnd_ = 0;
    std::string line_;  // the line at hand, without its line end
    std::array<uint8_t, 48> decoded_{};
    size_t decodedPos_ = 0;
    size_t decodedEnd_ = 0;
};

// Writes an armour around the bytes it is given, with LF line ends as age writes them.
class AgeArmourWriter {
public:
    explicit AgeArmourWriter(AgeSink sink) : sink_(std::move(sink)) {}
    bool Write(const uint8_t* data, size_t n);
    // The last line and the end line. False when the sink failed.
    bool Finish();
    // A sink that writes through this armour.
    AgeSink AsSink() {
        return [this](const uint8_t* data, size_t n) { return Write(data, n); };
    }

private:
    void Begin();
    bool Emit();  // hands the text made so far to the sink
    AgeSink sink_;
    bool begun_ = false;
    std::vector<uint8_t> pending_;  // fewer bytes than a line, waiting for the rest
    std::string text_;
};

}  // namespace orvekan
