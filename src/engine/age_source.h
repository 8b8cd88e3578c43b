// Byte sources and sinks between the layers of an age file: the file, the armour decoder, the
// header reader and the payload. A source reports why it stopped, so that a broken armour is
// never mistaken for a broken header or payload behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/age_status.h"

namespace orvekan {

class InFile;

class AgeSource {
public:
    virtual ~AgeSource() = default;
    // Reads up to n bytes; fewer only at the end of the data or on a failure.
    virtual size_t Read(uint8_t* dst, size_t n) = 0;
    // kOk while nothing went wrong (a short read is then the end), else why it stopped.
    virtual AgeStatus failure() const = 0;
};

// Receives output bytes; false when they could not be written.
using AgeSink = std::function<bool(const uint8_t* data, size_t n)>;

class AgeFileSource : public AgeSource {
public:
    explicit AgeFileSource(InFile& in) : in_(in) {}
    size_t Read(uint8_t* dst, size_t n) override;
    AgeStatus failure() const override;
    uint64_t consumed() const { return consumed_; }

private:
    InFile& in_;
    uint64_t consumed_ = 0;
};

class AgeMemorySource : public AgeSource {
public:
    explicit AgeMemorySource(std::string_view data) : data_(data) {}
    size_t Read(uint8_t* dst, size_t n) override;
    AgeStatus failure() const override { return AgeStatus::kOk; }

private:
    std::string_view data_;
};

// Serves bytes already taken from a source (to look at a file's start) before the rest of it.
class AgePrefixedSource : public AgeSource {
public:
    AgePrefixedSource(std::string_view prefix, AgeSource& rest) : prefix_(prefix), rest_(rest) {}
    size_t Read(uint8_t* dst, size_t n) override;
    AgeStatus failure() const override { return rest_.failure(); }

private:
    std::string_view prefix_;
    AgeSource& rest_;
};

// Reads until n bytes are in or the source ends.
size_t ReadFull(AgeSource& source, uint8_t* dst, size_t n);

}  // namespace orvekan
