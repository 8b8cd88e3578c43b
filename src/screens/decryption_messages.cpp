/*
 * Turns a decryption run's status into the message the screen shows. Missing paths and a wrong
 * password are worded here. A run that reached the pipeline falls through to DecryptStatusMessage,
 * and its result, possibly none, is returned as it stands.
 */
#include "screens/decryption_messages.h"

#include "messages/run_messages.h"
#include "screens/ui_seam.h"

namespace orvekan {

std::optional<PromptMessage> DecryptionRunMessage(const DecryptionRun& run, const std::string& inputPath,
                                                  const std::string& outputPath, const std::string& elsewhere) {
    auto error = [](std::string text, PromptIcon icon, const char* caption = kCaptionError) {
        return PromptMessage{std::move(text), caption, icon, PromptButtons::Ok};
    };
    switch (run.status) {
        case RunStatus::kMissingPath:  // the input is checked first
            // When both paths are empty, only the input is reported missing; the output is named
            // only once an input is given.
            return error(inputPath.empty() ? "入力ファイルの指定がありません！" : "出力ファイルの指定がありません！",
                         PromptIcon::Question);
        case RunStatus::kWrongPassword:
            if (!elsewhere.empty()) {
                return error("パスワードが違います。\r\nこの暗号化ファイルはあなた宛てではありません (宛先の公開パスワード: " +
                                 elsewhere + ")。\r\n'" + inputPath + "'",
                             PromptIcon::Question);
            }
            return error("パスワードが違います。", PromptIcon::Question);
        case RunStatus::kRan: break;
    }
    return DecryptStatusMessage(run.decryptStatus, inputPath, outputPath);
}

}  // namespace orvekan
