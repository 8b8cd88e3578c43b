#include "common/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace orvekan {
namespace {

// An iconv descriptor opened once per thread and direction, closed when its thread ends. A
// descriptor carries conversion state, so threads never share one.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // The descriptor back in its initial state, ready for a new text.
    iconv_t Fresh() const {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

enum class Direction { ToCp932, FromCp932 };

const Converter& ConverterFor(Direction direction) {
    thread_local const Converter toCp932("CP932", "UTF-8");
    thread_local const Converter fromCp932("UTF-8", "CP932");
    return direction == Direction::ToCp932 ? toCp932 : fromCp932;
}

// One conversion through iconv. On an invalid or unconvertible sequence it stops and reports
// the input offset; with `lossy` it writes U+FFFD for the bad byte and continues instead.
std::optional<std::string> Convert(Direction direction, std::string_view in, size_t* badOffset,
                                   bool lossy) {
    const Converter& converter = ConverterFor(direction);
    if (!converter.Valid()) return std::nullopt;
    iconv_t cd = converter.Fresh();
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[1024];
    std::optional<std::string> result;
    for (;;) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                result = std::move(out);
                break;
            }
            continue;
        }
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a cut sequence at the end).
        if (lossy) {
            out += "\xEF\xBF\xBD";
            ++inPtr;
            --inLeft;
            if (inLeft == 0) {
                result = std::move(out);
                break;
            }
            continue;
        }
        if (badOffset) *badOffset = static_cast<size_t>(inPtr - in.data());
        break;
    }
    return result;
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8, size_t* badOffset) {
    return Convert(Direction::ToCp932, utf8, badOffset, false);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    return Convert(Direction::FromCp932, cp932, nullptr, false);
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
    auto r = Convert(Direction::FromCp932, cp932, nullptr, true);
    return r ? *r : std::string();
}

bool Cp932Available() {
    return ConverterFor(Direction::ToCp932).Valid() && ConverterFor(Direction::FromCp932).Valid();
}

std::optional<size_t> Cp932Length(std::string_view utf8) {
    auto r = Utf8ToCp932(utf8);
    if (!r) return std::nullopt;
    return r->size();
}

std::string_view Cp932Truncate(std::string_view cp932, size_t maxBytes) {
    size_t i = 0;
    while (i < cp932.size()) {
        size_t width = (IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) &&
                        i + 1 < cp932.size())
                           ? 2
                           : 1;
        if (i + width > maxBytes) break;
        i += width;
    }
    return cp932.substr(0, i);
}

std::string Utf8TruncateToCp932Bytes(std::string_view utf8, size_t maxBytes) {
    size_t used = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > utf8.size()) break;
        auto bytes = Cp932Length(utf8.substr(i, len));
        size_t width = bytes ? *bytes : 2;  // an unconvertible character is refused later
        if (used + width > maxBytes) break;
        used += width;
        i += len;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace orvekan
