/*
 * Checks and runs an age encryption started from the encryption screen, and turns its end into
 * messages. CheckAgeRun checks the fields in a fixed order and fills an AgeEncryption with the
 * armour choice and, without a passphrase, the one recipient found in the age address book.
 * AgeEncryptionJob wraps that encryption in a runner job that writes its status and shred result
 * into an outcome. AgeOutcomeMessages then reads that outcome. The outcome is captured by
 * reference, so it must outlive the job.
 */
#include "screens/age_encryption_steps.h"

#include "common/file_name.h"
#include "engine/age_pipelines.h"
#include "engine/pipelines.h"
#include "messages/run_messages.h"
#include "screens/encryption_checks.h"
#include "screens/ui_seam.h"
#include "store/age_recipient_book.h"

namespace orvekan {
namespace {

// Field problems get the question icon and run problems the exclamation icon. Both use the error
// caption and only the OK button.
PromptMessage FieldError(const std::string& text) {
    return {text, kCaptionError, PromptIcon::Question, PromptButtons::Ok};
}

PromptMessage RunError(const std::string& text) {
    return {text, kCaptionError, PromptIcon::Exclamation, PromptButtons::Ok};
}

std::string Quoted(const std::string& path) { return "\r\n'" + path + "'"; }

}  // namespace

std::string AgeOutputName(const std::string& input) {
    return std::string(PathName(input)) + ".age";
}

std::optional<PromptMessage> CheckAgeRun(const AgeScreenRun& run, const AgeRecipientBook& book,
                                         AgeEncryption& encryption) {
    // Reset first, so a refusal never leaves settings from an earlier call.
    encryption = AgeEncryption{};
    if (run.input.empty()) return FieldError("入力ファイルの指定がありません！");
    if (run.binaryOutput.empty() && run.textOutput.empty()) {
        return FieldError("出力ファイルの指定がありません！");
    }
    // Both outputs filled is refused because an age run writes one file; which one was given then
    // decides the armour flag.
    if (!run.binaryOutput.empty() && !run.textOutput.empty()) {
        return FieldError("age形式では、出力ﾌｧｲﾙの種類をどちらか一つにしてください。");
    }
    // An input that is itself an age file is refused before any recipient is looked up.
    if (RecogniseAgeFile(run.input) != AgeFileKind::kNotAge) {
        return RunError("age ファイルは暗号化できません。" + Quoted(run.input));
    }
    encryption.armour = !run.textOutput.empty();
    // With a passphrase the check ends here, with armour set and no recipients.
    if (run.withPassphrase) return std::nullopt;
    if (run.recipientName.empty()) return FieldError("宛先名の入力がありません！");
    const std::optional<std::string> recipient = book.Find(run.recipientName);
    // A name missing from the book and a stored recipient that does not parse get the same
    // message.
    const std::optional<AgeRecipient> parsed =
        recipient ? ParseAgeRecipient(*recipient) : std::nullopt;
    if (!parsed) {
        return FieldError("'" + run.recipientName + "' には age の受取人が登録されていません。");
    }
    encryption.recipients.push_back(*parsed);
    return std::nullopt;
}

PipelineRunner::Job AgeEncryptionJob(std::string programDir, std::string input, std::string output,
                                     AgeEncryption encryption, bool deleteInput,
                                     const std::atomic<bool>* cancel, AgeJobOutcome& outcome) {
    // The strings and the encryption are moved in so that the job owns them. Only outcome is held
    // by reference, and the job's own prompt goes unused.
    return [programDir = std::move(programDir), input = std::move(input),
            output = std::move(output), encryption = std::move(encryption), deleteInput, cancel,
            &outcome](const ProgressCallback& progress, UserPrompt&) {
        PipelineContext context{programDir, progress};
        context.cancel = cancel;
        outcome.status = EncryptAgeFile(context, {input, output, encryption});
        // Shredded here rather than by the pipeline, and only after the output is committed
        // whole, so that an input that stays is reported.
        if (outcome.status == AgeStatus::kOk && deleteInput) outcome.shred = ShredFileWithReason(0, input);
    };
}

std::vector<PromptMessage> AgeOutcomeMessages(const AgeJobOutcome& outcome,
                                              const std::string& input, const std::string& output) {
    switch (outcome.status) {
        case AgeStatus::kOk:
            // A successful run can still bring one message: the input kept after a failed shred,
            // or only its name removed, which is shown as information.
            if (outcome.shred.result == ShredResult::kFailed) return {InputNotShreddedMessage(input, outcome.shred)};
            if (outcome.shred.result == ShredResult::kNameOnlyRemoved) {
                return {PromptMessage{NameOnlyRemovedMessage(input), kCaptionWarning,
                                      PromptIcon::Information, PromptButtons::Ok}};
            }
            return {};
        case AgeStatus::kCancelled:
            return {};  // the run's end tells what was left
        case AgeStatus::kInputChanged:
            // The output is in place; the input stays.
            return {PromptMessage{std::string(kInputChangedText) + Quoted(input) +
                                      "\r\n暗号化ファイルは作成済みです。",
                                  kCaptionWarning, PromptIcon::Exclamation, PromptButtons::Ok}};
        case AgeStatus::kCannotOpen:
        case AgeStatus::kReadFailed:
            return {CannotOpenInputMessage(input)};
        case AgeStatus::kDiskFull:
            return {RunError(std::string(kDiskFullText) + Quoted(output))};
        case AgeStatus::kBadRecipient:
            return {
                RunError("宛先の age の受取人 (age1...) は使えない鍵のため、暗号化できません。" +
                         Quoted(input))};
        case AgeStatus::kKeyDerivation:
            return {RunError("パスフレーズの鍵を計算できません (メモリー不足)。" + Quoted(input))};
        // kCannotCreate, kWriteFailed and every status not named above are reported as a failure
        // to write the output.
        default:
            return {RunError("暗号化ファイルを書き込めません。" + Quoted(output))};
    }
}

}  // namespace orvekan
