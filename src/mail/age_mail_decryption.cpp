/*
 * Finds age armour in the editor's cipher pane and writes it to the mail cipher work file. It then
 * decrypts that file into the plain work file and loads the result into the plain pane.
 * DecryptAgeMail first probes the file: if it was sealed with a passphrase it asks for one,
 * otherwise it reads the person's own age identities. Every path after the work file is written
 * ends by wiping the work files, and any passphrase is wiped from memory once decryption is over.
 * AgeMailMessage turns the final status into the message shown, if any.
 */
#include "mail/age_mail_decryption.h"

#include <QPlainTextEdit>

#include "engine/age_armour.h"
#include "engine/age_pipelines.h"
#include "engine/crypto_library.h"
#include "mail/mail_logic.h"
#include "mail/mail_text.h"
#include "mail/mail_work_files.h"
#include "mail/orvek_mail.h"
#include "screens/age_passphrase_query.h"
#include "screens/ui_seam.h"
#include "store/age_identity_store.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

// Where `line` begins a line of `text` at or after `from`; npos when nowhere.
size_t LineStart(std::string_view text, std::string_view line, size_t from) {
    // A match in the middle of a line is skipped and the search resumes one byte later, so a later
    // match that does begin a line is still found.
    for (size_t at = text.find(line, from); at != std::string_view::npos; at = text.find(line, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> AgeArmourInMail(std::string_view text) {
    const size_t begin = LineStart(text, kAgeArmourBegin, 0);
    if (begin == std::string_view::npos) return std::nullopt;
    // The end is searched for from the begin line onward, so an end line appearing before the
    // begin line is ignored.
    const size_t end = LineStart(text, kAgeArmourEnd, begin);
    // Without an end line, everything from the begin line on is returned for the armour reader to
    // refuse.
    if (end == std::string_view::npos) return std::string(text.substr(begin));
    // The span runs through the end marker itself and gets a newline appended; any text after the
    // end marker is dropped.
    return std::string(text.substr(begin, end - begin + kAgeArmourEnd.size())) + "\n";
}

std::optional<PromptMessage> AgeMailMessage(AgeStatus status, bool byPassphrase) {
    switch (status) {
        case AgeStatus::kOk:
        case AgeStatus::kInputChanged:  // the text was written; the work file goes anyway
            return std::nullopt;
        case AgeStatus::kNoMatch:
            return MailError(byPassphrase ? "パスフレーズが違います。"
                                          : "このメールはあなたの age の鍵 (identity) 宛てではありません。",
                             byPassphrase ? PromptIcon::Question : PromptIcon::Exclamation);
        case AgeStatus::kHeaderFailure:
        case AgeStatus::kArmourFailure:
            return MailError("age 形式の暗号テキストが壊れています。", PromptIcon::Exclamation);
        case AgeStatus::kHmacFailure:
            return MailError("age 形式のメールのヘッダーが改ざんされているか壊れています。", PromptIcon::Exclamation);
        case AgeStatus::kPayloadFailure:
            return MailError("age 形式のメールの本文が改ざんされているか壊れています。", PromptIcon::Exclamation);
        case AgeStatus::kKeyDerivation:
            return MailError("メモリが足りないため、パスフレーズから鍵を作れません。", PromptIcon::Exclamation);
        case AgeStatus::kDiskFull:
            return MailError(kDiskFullText, PromptIcon::Exclamation);
        // Any other status falls through to the file-open error message below.
        default:
            break;
    }
    return MailError("ファイルのオープンエラーにより復号化できません。", PromptIcon::Question);
}

bool DecryptAgeMail(TOrvekMail& editor, UiSeam& seam) {
    const std::optional<std::string> armour = AgeArmourInMail(editor.CipherText());
    // Every later return is true, even on failure or cancel, because the text was age armour and
    // this function has handled it.
    if (!armour) return false;
    std::string error;
    // The armour passes through EncodeMailText, so it reaches the file with CR LF line ends.
    if (!WriteMailTextFile(MailCipherPath(), *armour, &error)) {
        seam.Message("ファイルに書き込めません。\r\n'" + MailCipherPath() + "'\r\n" + error, kCaptionError,
                     PromptIcon::Exclamation);
        return true;
    }
    const std::string programDir = State().startup.programDir;
    AgeDecryptFileRequest request;
    request.inputPath = MailCipherPath();
    request.outputPath = MailPlainPath();
    AgeFileSummary summary;
    // A non-ok probe status skips both the key lookup and the decryption, and is reported by
    // AgeMailMessage at the end.
    AgeStatus status = ProbeAgeFile(request.inputPath, nullptr, summary);
    bool byPassphrase = false;
    if (status == AgeStatus::kOk && summary.passphrase) {
        std::optional<std::string> passphrase = TAgePassphraseQuery::AskFor(seam, "受信したメール", &editor);
        if (!passphrase) {
            // Cancelling the passphrase prompt wipes the work file holding the armour and shows no
            // message.
            WipeMailWorkFiles(seam);
            return true;
        }
        request.identities.passphrases.push_back(std::move(*passphrase));
        byPassphrase = true;
    } else if (status == AgeStatus::kOk) {
        const IdentityStoreStatus keys = ReadOwnAgeIdentities(programDir, request.identities.keys);
        if (keys != IdentityStoreStatus::kOk) {
            WipeMailWorkFiles(seam);
            seam.Show(MailError(keys == IdentityStoreStatus::kMissing
                                    ? "age の鍵 (identity) がありません。設定で鍵を作成するか読み込んでください。"
                                    : "age の鍵ファイルを読めません。",
                                PromptIcon::Exclamation));
            return true;
        }
    }
    if (status == AgeStatus::kOk) {
        WaitCursor wait(seam);
        status = DecryptAgeFile(PipelineContext{programDir, {}}, request);
    }
    // Passphrase copies are wiped whether or not decryption succeeded.
    for (std::string& p : request.identities.passphrases) WipeSecret(p);
    // kInputChanged still loads the text, because the plain file was written.
    if (status == AgeStatus::kOk || status == AgeStatus::kInputChanged) {
        editor.LoadPaneFrom(editor.RichEdit1, MailPlainPath());
    }
    // The plain work file is wiped after the pane has loaded it, whatever the status.
    WipeMailWorkFiles(seam);
    if (const auto message = AgeMailMessage(status, byPassphrase)) seam.Show(*message);
    return true;
}

}  // namespace orvekan
