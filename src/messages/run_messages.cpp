/*
 * Turns decryption statuses and header-check results into the text the person sees.
 * DecryptStatusMessage chooses the wording, caption and icon for each status, and puts the file
 * concerned on its own line, quoted, after the text. The other two functions build plain strings
 * that callers show themselves.
 */
#include "messages/run_messages.h"

namespace orvekan {

std::optional<PromptMessage> DecryptStatusMessage(DecryptStatus status, const std::string& inputPath,
                                                  const std::string& outputPath) {
    // Every message gets a single OK button. The caption defaults to the error caption; the two
    // statuses shown as cautions, tampering and a changed input, pass their own.
    auto message = [](std::string text, PromptIcon icon, const char* caption = "エラー") {
        return PromptMessage{std::move(text), caption, icon, PromptButtons::Ok};
    };
    switch (status) {
        case DecryptStatus::kTampered:
            return message("暗号化ファイルが改ざんされている可能性があります。\r\n'" + inputPath + "'",
                           PromptIcon::Exclamation, "注意");
        case DecryptStatus::kExtractFailed:
            return message("圧縮ファイルの解凍に失敗しました。\r\n'" + inputPath + "'", PromptIcon::Question);
        case DecryptStatus::kBadContainer:
            return message("暗号化ファイルではありません｡\r\n'" + inputPath + "'", PromptIcon::Question);
        case DecryptStatus::kDiskFull:
            // Disk full names the output path, where the space ran out. Most other statuses name
            // the input, and the open/create case names no file.
            return message(std::string(kDiskFullText) + "\r\n'" + outputPath + "'", PromptIcon::Exclamation);
        case DecryptStatus::kInputChanged:
            return message(std::string(kInputChangedText) + "\r\n'" + inputPath + "'\r\n復号化したファイルは作成済みです。",
                           PromptIcon::Exclamation, "注意");
        case DecryptStatus::kCannotOpen:
        case DecryptStatus::kCannotCreate:
            return message("ファイルのオープンエラーにより復号化できません。", PromptIcon::Exclamation);
        // These statuses yield nullopt, so the caller decides what, if anything, to show.
        case DecryptStatus::kOk:
        case DecryptStatus::kNotContainer:
        case DecryptStatus::kCancelled: break;
    }
    return std::nullopt;
}

std::string NameOnlyRemovedMessage(const std::string& path) {
    return "他の名前（ハードリンク）が残っているため、上書きせずに名前だけ削除しました。\r\n'" + path + "'";
}

std::string HeaderProblemText(const HeaderCheck& check) {
    // The combined-length check is tested first. For the source name, a too-long problem and any
    // other problem get different texts. Any other field falls back to a general text about
    // characters that cannot be stored.
    if (check.field == HeaderField::kTogether) {
        return "文書タイトル、発信者名、宛先名とファイル名を合わせると長すぎて、ヘッダーに収まりません。";
    }
    if (check.field == HeaderField::kSourceName) {
        return check.problem == HeaderProblem::kTooLong
                   ? "ファイル名 (拡張子を含む) が長すぎて、ヘッダーに収まりません。"
                   : "ファイル名に、保存できない文字が含まれています。";
    }
    return "ファイル名か文書情報に、保存できない文字が含まれています。";
}

}  // namespace orvekan
