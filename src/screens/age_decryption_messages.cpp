/*
 * Turns how an age decryption ended into the message the screen shows, or into none. AgeRunMessage
 * checks the key problem before the engine status, and lends header, armour and open failures to
 * AgeProbeMessage, which also serves files whose header cannot be read while they are prepared.
 * Named builds all but two messages, putting the file's path in quotes on its own line.
 */
#include "screens/age_decryption_messages.h"

#include "engine/pipelines.h"
#include "screens/ui_seam.h"

namespace orvekan {
namespace {

// For example, text X and path a.age give X, then CR LF, then 'a.age'; the message has only the OK
// button.
PromptMessage Named(const std::string& text, const std::string& path, PromptIcon icon,
                    const char* caption = kCaptionError) {
    return PromptMessage{text + "\r\n'" + path + "'", caption, icon, PromptButtons::Ok};
}

}  // namespace

// Open and read failures share one text and armour has its own. Every other status, kOk included,
// gets the broken-header text, so a message is always returned.
PromptMessage AgeProbeMessage(AgeStatus status, const std::string& inputPath) {
    switch (status) {
        case AgeStatus::kCannotOpen:
        case AgeStatus::kReadFailed:
            return Named("ファイルがオープンできません。", inputPath, PromptIcon::Exclamation);
        case AgeStatus::kArmourFailure:
            return Named("age 形式のテキストが壊れています。復号化できません。", inputPath,
                         PromptIcon::Exclamation);
        default:
            break;
    }
    return Named("age 形式のファイルのヘッダーが壊れています。復号化できません。", inputPath,
                 PromptIcon::Exclamation);
}

std::optional<PromptMessage> AgeRunMessage(const AgeRunOutcome& outcome, const std::string& inputPath,
                                           const std::string& outputPath,
                                           const std::string& identityPath) {
    // A key problem is reported before the status, because with one set the engine was not run and
    // the status is still its default kOk.
    switch (outcome.keyProblem) {
        case AgeKeyProblem::kNone: break;
        case AgeKeyProblem::kNoIdentity:
            return Named("age の鍵 (identity) がありません。設定で鍵を作成するか読み込んでから復号化してください。",
                         inputPath, PromptIcon::Exclamation);
        case AgeKeyProblem::kIdentityUnusable:
            // The identity file is named here, not the input, since it is what could not be read.
            return Named("age の鍵ファイルを読めません。", identityPath, PromptIcon::Exclamation);
    }
    switch (outcome.status) {
        case AgeStatus::kOk:
        case AgeStatus::kCancelled:  // a stop is reported with the other files of its run
            return std::nullopt;
        case AgeStatus::kNoMatch:
            // A wrong passphrase and a file not meant for this identity each have their own words,
            // so neither is taken for damage.
            if (outcome.byPassphrase) return Named("パスフレーズが違います。", inputPath, PromptIcon::Question);
            return Named("このファイルはあなたの age の鍵 (identity) 宛てではありません。復号化できません。",
                         inputPath, PromptIcon::Exclamation);
        case AgeStatus::kHeaderFailure:
        case AgeStatus::kArmourFailure:
        case AgeStatus::kCannotOpen:
        case AgeStatus::kReadFailed:
            return AgeProbeMessage(outcome.status, inputPath);
        case AgeStatus::kHmacFailure:
            return Named("age 形式のファイルのヘッダーが改ざんされているか壊れています。"
                         "復号化したファイルは作りませんでした。",
                         inputPath, PromptIcon::Exclamation);
        case AgeStatus::kPayloadFailure:
            return Named("age 形式のファイルの本文が改ざんされているか壊れています。"
                         "復号化したファイルは作りませんでした。",
                         inputPath, PromptIcon::Exclamation);
        case AgeStatus::kKeyDerivation:
            return Named("メモリが足りないため、パスフレーズから鍵を作れません。", inputPath,
                         PromptIcon::Exclamation);
        case AgeStatus::kDiskFull:
            return Named(kDiskFullText, outputPath, PromptIcon::Exclamation);
        case AgeStatus::kInputChanged:
            // This one is a warning, not an error, because the decrypted output was already
            // written; a third line says so.
            return PromptMessage{std::string(kInputChangedText) + "\r\n'" + inputPath +
                                     "'\r\n復号化したファイルは作成済みです。",
                                 kCaptionWarning, PromptIcon::Exclamation, PromptButtons::Ok};
        case AgeStatus::kCannotCreate:
        case AgeStatus::kWriteFailed:
            return Named("復号化したファイルを書き込めません。", outputPath, PromptIcon::Exclamation);
        // These two statuses, and any the switch does not name, end in a generic open error that
        // names no file.
        case AgeStatus::kNoRecipients:
        case AgeStatus::kBadRecipient:
            break;
    }
    return PromptMessage{"ファイルのオープンエラーにより復号化できません。", kCaptionError,
                         PromptIcon::Exclamation, PromptButtons::Ok};
}

}  // namespace orvekan
