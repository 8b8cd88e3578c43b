/*
 * Turns a shred outcome into one line of text for the person. ShredFailureReason picks by the
 * failure kind, and for the open and overwrite failures it hands the system error number to
 * ErrorText, which has fixed words for common errno values and otherwise falls back to the kind's
 * own sentence.
 */
#include "screens/shred_reasons.h"

#include <cerrno>
#include <cstring>

namespace orvekan {
namespace {

// A system error in words, with the system's own text for what has no words here.
std::string ErrorText(int error, const std::string& otherwise) {
    switch (error) {
        case ENOENT:
            return "ファイルが見つかりません。";
        case EACCES:
        case EPERM:
            return "ファイルに書き込む権限がありません。";
        case ELOOP:
            return "シンボリックリンクは裁断しません。";
        case EISDIR:
            return "フォルダーは裁断できません。";
        case EROFS:
            return "読み取り専用の場所にあります。";
        case ETXTBSY:
            return "実行中のプログラムのファイルです。";
        case ENOSPC:
            return "ディスクの空き容量が足りません。";
        case EIO:
            return "ディスクの読み書きでエラーが発生しました。";
        default:
            // For an errno with no words here, such as ENAMETOOLONG, the result is `otherwise`
            // followed by the strerror text in parentheses; with error 0 it is `otherwise` alone.
            return otherwise + (error != 0 ? " (" + std::string(std::strerror(error)) + ")" : std::string());
    }
}

}  // namespace

std::string ShredFailureReason(const ShredOutcome& outcome) {
    switch (outcome.failure) {
        case ShredFailure::kCannotOpen:
            return ErrorText(outcome.error, "ファイルを開けません。");
        case ShredFailure::kNotRegularFile:
            return "通常のファイルではありません。";
        case ShredFailure::kFolderForbids:
            return "フォルダーからファイルを削除する権限がありません。";
        case ShredFailure::kCannotOverwrite:
            return ErrorText(outcome.error, "ファイルを上書きできません。");
        case ShredFailure::kCannotRemove:
            // This case does not go through ErrorText, so even an EACCES here reads as this
            // sentence, with the system's text appended when error is nonzero.
            return "上書きしましたが、ファイル名を削除できません。" +
                   (outcome.error != 0 ? " (" + std::string(std::strerror(outcome.error)) + ")" : std::string());
        case ShredFailure::kNone:
            break;
    }
    // kNone, and any value outside the listed cases, gives the empty string that callers read as
    // no reason.
    return {};
}

}  // namespace orvekan
