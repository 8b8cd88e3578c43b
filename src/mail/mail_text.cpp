/*
 * Converts between editor text (UTF-8 with LF line ends) and the bytes of mail text files, and
 * reads and writes those files whole. Encoding prefers CP932 and falls back to UTF-8 behind a
 * byte-order mark. Decoding tries, in order: marked UTF-8, CP932, unmarked UTF-8, and finally a
 * lossy CP932 reading. Writes go through DurableOutput and must be committed after the data is
 * written.
 */
#include "mail/mail_text.h"

#include <cerrno>
#include <cstring>

#include "common/cp932.h"
#include "common/durable_output.h"
#include "common/file_io.h"

namespace orvekan {
namespace {

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // An LF already preceded by CR is left alone, so text that already has CR LF does not get
        // a doubled CR.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string WithoutCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// Length of the UTF-8 sequence that `lead` opens, 0 for a byte that cannot open one.
size_t SequenceLength(unsigned char lead) {
    // Continuation bytes 0x80–0xBF, 0xC0, 0xC1 and bytes above 0xF4 give 0.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::string SystemError() { return std::strerror(errno); }

}  // namespace

bool IsWellFormedUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const size_t n = SequenceLength(lead);
        // A sequence cut off by the end of the input fails.
        if (n == 0 || i + n > bytes.size()) return false;
        // The lead byte keeps 7-n payload bits; for n = 3, 0x7F>>3 = 0x0F keeps four. For n = 1
        // the whole byte is the value.
        uint32_t cp = n == 1 ? lead : lead & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Example: E0 80 80 decodes to 0, below 0x800, so it is overlong and rejected.
        if (cp < kSmallest[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += n;
    }
    return true;
}

std::string EncodeMailText(std::string_view utf8) {
    const std::string text = WithCrLf(utf8);
    // CP932 is tried on the text that already carries CR LF; if any character cannot be mapped,
    // the marked UTF-8 form is written instead.
    if (auto cp932 = Utf8ToCp932(text)) return *cp932;
    return std::string(kUtf8ByteOrderMark) + text;
}

std::string DecodeMailText(std::string_view bytes) {
    // A mark followed by invalid UTF-8 falls through to the CP932 and lossy readings, with the
    // mark already stripped.
    if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
        if (IsWellFormedUtf8(bytes)) return WithoutCrLf(bytes);
    }
    // CP932 is tried before unmarked UTF-8, so bytes valid in both are read as CP932.
    if (auto text = Cp932ToUtf8(bytes)) return WithoutCrLf(*text);
    if (IsWellFormedUtf8(bytes)) return WithoutCrLf(bytes);
    return WithoutCrLf(Cp932ToUtf8Lossy(bytes));
}

bool WriteMailTextFile(const std::string& path, std::string_view utf8, std::string* error) {
    const std::string bytes = EncodeMailText(utf8);
    DurableOutput out;
    // Mode 0600 limits the file to its owner.
    if (!out.Create(path, 0600)) {
        if (error) *error = SystemError();
        return false;
    }
    // A failed write and a failed commit both return false with the system error text.
    if (!out.file().Write(bytes.data(), bytes.size()) || !out.Commit()) {
        if (error) *error = SystemError();
        return false;
    }
    return true;
}

std::optional<std::string> ReadMailTextFile(const std::string& path, std::string* error) {
    InFile in;
    if (!in.Open(path)) {
        if (error) *error = SystemError();
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const size_t n = in.Read(buffer, sizeof buffer);
        // Reading stops at the first short read; Failed then decides whether that short read was
        // an error or the end of the file.
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (in.Failed()) {
        if (error) *error = SystemError();
        return std::nullopt;
    }
    return DecodeMailText(bytes);
}

}  // namespace orvekan
