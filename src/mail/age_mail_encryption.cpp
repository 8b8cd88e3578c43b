/*
 * Turns editor text into the bytes an age mail carries and encrypts them as armoured age for a
 * single recipient, collecting the output in memory.
 */
#include "mail/age_mail_encryption.h"

#include "engine/age_file.h"
#include "engine/age_source.h"
#include "mail/mail_text.h"

namespace orvekan {

std::string AgeMailPlainBytes(std::string_view editorText) {
    // The byte-order mark comes first and each LF gets a CR before it: "a\nb" becomes the mark,
    // 'a', CR, LF, 'b'. Unlike EncodeMailText, no CP932 form is tried. The reserve allows one
    // extra CR per 16 bytes.
    std::string bytes(kUtf8ByteOrderMark);
    bytes.reserve(bytes.size() + editorText.size() + editorText.size() / 16);
    for (char c : editorText) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

AgeStatus EncryptMailAsAge(std::string_view editorText, const AgeRecipient& recipient,
                           std::string& cipherText) {
    cipherText.clear();
    const std::string plain = AgeMailPlainBytes(editorText);
    AgeMemorySource source(plain);
    AgeEncryption encryption;
    encryption.recipients.push_back(recipient);
    encryption.armour = true;
    std::string out;
    const AgeStatus status = EncryptAge(
        source, encryption,
        [&out](const uint8_t* data, size_t n) {
            out.append(reinterpret_cast<const char*>(data), n);
            return true;
        },
        AgeStreamOptions{});
    // cipherText stays empty on any failure, and partial output is discarded.
    if (status == AgeStatus::kOk) cipherText = std::move(out);
    return status;
}

}  // namespace orvekan
