#include "screens/decryption_messages.h"

#include "screens/ui_seam.h"

namespace orvekan {

std::optional<PromptMessage> DecryptionRunMessage(const DecryptionRun& run, const std::string& inputPath,
                                                  const std::string& outputPath, const std::string& elsewhere) {
    auto error = [](std::string text, PromptIcon icon, const char* caption = kCaptionError) {
        return PromptMessage{std::move(text), caption, icon, PromptButtons::Ok};
    };
    switch (run.status) {
        case RunStatus::kMissingPath:  // the input is checked first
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
    switch (run.decryptStatus) {
        case DecryptStatus::kTampered:
            return error("暗号化ファイルが改ざんされている可能性があります。\r\n'" + inputPath + "'",
                         PromptIcon::Exclamation, kCaptionWarning);
        case DecryptStatus::kExtractFailed:
            return error("圧縮ファイルの解凍に失敗しました。\r\n'" + inputPath + "'", PromptIcon::Question);
        case DecryptStatus::kBadContainer:
            return error("暗号化ファイルではありません｡\r\n'" + inputPath + "'", PromptIcon::Question);
        case DecryptStatus::kDiskFull:
            return error(std::string(kDiskFullText) + "\r\n'" + outputPath + "'", PromptIcon::Exclamation);
        case DecryptStatus::kInputChanged:
            return error(std::string(kInputChangedText) + "\r\n'" + inputPath + "'\r\n復号化したファイルは作成済みです。",
                         PromptIcon::Exclamation, kCaptionWarning);
        case DecryptStatus::kCannotOpen:
        case DecryptStatus::kCannotCreate:
            return error("ファイルのオープンエラーにより復号化できません。", PromptIcon::Exclamation);
        case DecryptStatus::kOk:
        case DecryptStatus::kNotContainer:
        case DecryptStatus::kCancelled: break;  // a stop is reported with the other files of its run
    }
    return std::nullopt;
}

}  // namespace orvekan
