/*
 * Words the encryption screen's refusals and failures as prompt messages. Field problems use the
 * question icon through FieldError, and run problems use the exclamation icon through RunError.
 * Most run messages end with the quoted path. CheckEncryptionFields stops at the first field that
 * fails, so only one message shows per attempt.
 */
#include "screens/encryption_checks.h"

#include "engine/password.h"
#include "messages/run_messages.h"
#include "screens/shred_reasons.h"
#include "screens/ui_seam.h"

namespace orvekan {
namespace {

PromptMessage FieldError(const char* text) {
    return {text, kCaptionError, PromptIcon::Question, PromptButtons::Ok};
}

PromptMessage RunError(const std::string& text) {
    return {text, kCaptionError, PromptIcon::Exclamation, PromptButtons::Ok};
}

}  // namespace

std::optional<PromptMessage> CheckEncryptionFields(const std::string& input,
                                                   const std::string& binaryOutput,
                                                   const std::string& textOutput,
                                                   const std::string& publicPassword) {
    // The checks run in order, so with neither an input nor an output only the input message
    // shows.
    if (input.empty()) return FieldError("入力ファイルの指定がありません！");
    if (binaryOutput.empty() && textOutput.empty()) {
        return FieldError("出力ファイルの指定がありません！");
    }
    if (publicPassword.empty()) return FieldError("パスワードの入力がありません！");
    // The length counts bytes, so 8 multi-byte characters pass this check and are judged by the
    // next one.
    if (publicPassword.size() < 8) return FieldError("パスワードは８桁を入力してください。");
    // No private password derives any other text: the recipient could never open the file.
    if (!IsPublicPasswordText(publicPassword)) {
        return FieldError("公開パスワードは、半角の「0」～「z」の８文字です。");
    }
    return std::nullopt;
}

PromptMessage SignRefusedMessage() { return FieldError("署名が違うため、暗号化できません。"); }

PromptMessage EncryptionFailureMessage(EncryptStatus status, const std::string& input) {
    if (status == EncryptStatus::kCompressFailed) {
        return RunError("ファイルの圧縮を失敗しました。\r\n'" + input + "'");
    }
    if (status == EncryptStatus::kDiskFull) return RunError(std::string(kDiskFullText) + "\r\n'" + input + "'");
    // Unlike the other statuses, this one takes the warning caption, because the outputs are
    // already written.
    if (status == EncryptStatus::kInputChanged) {
        // The outputs are in place; the input stays.
        return {std::string(kInputChangedText) + "\r\n'" + input + "'\r\n暗号化ファイルは作成済みです。", kCaptionWarning,
                PromptIcon::Exclamation, PromptButtons::Ok};
    }
    if (status == EncryptStatus::kTooLargeToCompress) {
        return RunError("ファイルが 4 GB 以上あるため圧縮できません。圧縮せずに暗号化してください。\r\n'" + input + "'");
    }
    // Any other status, including any not listed above, gets the open-error message, which names
    // no path.
    return RunError("ファイルのオープンエラーにより暗号化できません。");
}

PromptMessage ContainerRefusedMessage(const std::string& path) {
    return RunError("暗号化ファイルは暗号化できません。\r\n'" + path + "'");
}

PromptMessage CannotOpenInputMessage(const std::string& path) {
    return RunError("ファイルがオープンできません。\r\n'" + path + "'");
}

PromptMessage HeaderRefusedMessage(const HeaderCheck& check, const std::string& path) {
    return RunError(HeaderProblemText(check) + "\r\n'" + path + "'");
}

PromptMessage InputNotShreddedMessage(const std::string& path, const ShredOutcome& outcome) {
    const std::string reason = ShredFailureReason(outcome);
    // An empty reason adds no extra line; otherwise the reason gets its own line between the path
    // and the closing note.
    return RunError("ファイルを裁断できません｡\r\n'" + path + "'\r\n" + (reason.empty() ? "" : reason + "\r\n") +
                    "暗号化ファイルは作成済みです。");
}

PromptMessage SameInputOutputMessage(const std::string& path) {
    return RunError("入出力のファイルが同じです。暗号化できません。\r\n'" + path + "'");
}

}  // namespace orvekan
