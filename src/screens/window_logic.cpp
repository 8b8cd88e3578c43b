/*
 * Makes the decisions of the launcher and its small dialogs as plain functions over the program's
 * state. Each returns an outcome and, when needed, a PromptMessage for the window to show; only
 * ClaimSingleInstance reports by itself, through a UiSeam. The press handlers count attempts in a
 * counter the caller keeps between presses, so the same counter must be passed on every press.
 * ClassifyStartupFile reads a container header to choose the first screen. ClaimSingleInstance has
 * to run before any window is made.
 */
#include "screens/window_logic.h"

#include "common/cp932.h"
#include "engine/container.h"
#include "engine/password.h"
#include "messages/store_messages.h"
#include "screens/ui_seam.h"

namespace orvekan {
namespace {

PromptMessage ErrorBox(const char* text, PromptIcon icon) {
    return PromptMessage{text, kCaptionError, icon, PromptButtons::Ok};
}

}  // namespace

// The count goes up before any check, so refused presses count too; because the limit is checked
// first, the sixth press closes the dialog whatever was typed.
CalcOutcome CalculatePress(int& calcAttempts, const std::string& privatePassword) {
    ++calcAttempts;
    if (calcAttempts > kMaxCalcAttempts) {
        return {CalcOutcome::Kind::Close,
                ErrorBox("算出は5回までです。", PromptIcon::Exclamation), {}};
    }
    const PrivatePassword password = PrivatePassword::FromTyped(privatePassword);
    if (!password.valid()) {
        return {CalcOutcome::Kind::Refused,
                ErrorBox("非公開パスワードを８桁で入力してください。", PromptIcon::Question),
                {}};
    }
    return {CalcOutcome::Kind::Calculated, std::nullopt, password.PublicPassword()};
}

std::optional<PromptMessage> ConfirmPublicPassword(const std::string& privateText,
                                                   const std::string& publicText,
                                                   const std::string& lastCalculated) {
    // Only a result short of eight characters is missing; eight that differ from the result
    // calculated (a blank or a symbol typed in, say) were changed by hand.
    if (publicText.size() < 8 || !PrivatePassword::FromTyped(privateText).valid()) {
        return ErrorBox("非公開パスワードを入力し公開パスワードを算出してください。",
                        PromptIcon::Question);
    }
    // A result short of eight characters, or a private password that is not valid, is reported
    // before a hand-edited result.
    if (publicText != lastCalculated) {
        return ErrorBox(
            "公開パスワードが変更されています。公開パスワードを算出し直してください。",
            PromptIcon::Question);
    }
    return std::nullopt;
}

SignOutcome SignPress(SigningState& signing, Settings& settings,
                      const std::string& privatePassword, const std::string& publicPassword,
                      bool signPassEdited) {
    // Counted first, so even a correct sixth press closes the dialog; empty fields are checked
    // before the match so the message names the field that is missing.
    ++signing.signAttempts;
    if (signing.signAttempts > kMaxSignAttempts) {
        return {SignOutcome::Kind::Close,
                ErrorBox("署名パスワードの入力は５回までです。", PromptIcon::Question)};
    }
    if (privatePassword.empty()) {
        return {SignOutcome::Kind::Refused,
                ErrorBox("非公開パスワードの入力がありません！", PromptIcon::Question)};
    }
    if (publicPassword.empty()) {
        return {SignOutcome::Kind::Refused,
                ErrorBox("公開パスワードの入力がありません！", PromptIcon::Question)};
    }
    if (!PrivatePassword::FromTyped(privatePassword).Matches(publicPassword)) {
        return {SignOutcome::Kind::Refused,
                ErrorBox("パスワードが違います！", PromptIcon::Question)};
    }
    // On success the signature always takes the public password, but the settings take it only
    // when it was edited; settingsDirty marks them for writing.
    signing.signatureValue = publicPassword;
    if (signPassEdited) {
        settings.settingsDirty = 1;
        settings.signPublicPassword = signing.signatureValue;
    }
    return {SignOutcome::Kind::Signed, std::nullopt};
}

bool ApplyDirectorySettings(Settings& settings, const std::string& encryptField,
                            const std::string& decryptField, const std::string& mailField) {
    // Compares with the default directories (and mailDir), not the directories in use. An
    // unchanged dialog therefore changes nothing, while a change sets both the default and the
    // in-use directory.
    if (encryptField == settings.encryptDirDefault && decryptField == settings.decryptDirDefault &&
        mailField == settings.mailDir) {
        return false;
    }
    settings.settingsDirty = 1;
    settings.encryptDir = settings.encryptDirDefault = encryptField;
    settings.decryptDir = settings.decryptDirDefault = decryptField;
    settings.mailDir = mailField;
    return true;
}

std::optional<PromptMessage> CheckDirectoryFields(const std::string& encryptField,
                                                  const std::string& decryptField,
                                                  const std::string& mailField) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"暗号化出力場所", &encryptField}, {"復号化出力場所", &decryptField},
        {"メール出力場所", &mailField}};
    // Fields are checked in order (encrypt, decrypt, mail), and the message names the first one
    // with a line end or a character that Utf8ToCp932 cannot convert.
    for (const auto& [label, value] : fields) {
        // The settings file could not be written at the end of the run with such a value.
        if (value->find_first_of("\r\n") != std::string::npos || !Utf8ToCp932(*value)) {
            return PromptMessage{std::string("「") + label + "」に保存できない文字が含まれています。",
                                 kCaptionError, PromptIcon::Exclamation, PromptButtons::Ok};
        }
    }
    return std::nullopt;
}

StartupScreen ClassifyStartupFile(const std::string& path) {
    ContainerHeader header;
    // A kind of zero or less means the file cannot be read or is not a container. Either container
    // kind opens decryption; any other positive kind opens encryption.
    const int kind = ReadContainerHeader(path, header);
    if (kind <= 0) return StartupScreen::None;
    if (kind == kContainerBinary || kind == kContainerText) return StartupScreen::Decryption;
    return StartupScreen::Encryption;
}

bool TakesHandedFile(const StartupState& startup, bool launcherClosed, bool modalOpen) {
    return startup.setupPending == 0 && startup.startupIncomplete == 0 && !launcherClosed &&
           !modalOpen;
}

PromptMessage CannotOpenSettingsMessage(PromptIcon icon) {
    return PromptMessage{"ファイルがオープンできません。", kCaptionError, icon, PromptButtons::Ok};
}

PromptMessage SettingsRecreatedMessage() {
    return PromptMessage{"設定ファイルがなかったため、初期設定で作り直しました。もう一度、起動し直してください。",
                         kCaptionConfirm, PromptIcon::Exclamation, PromptButtons::Ok};
}

PromptMessage RestartMessage() {
    return PromptMessage{"もう一度、起動し直してください。", kCaptionConfirm,
                         PromptIcon::Exclamation, PromptButtons::Ok};
}

}  // namespace orvekan

#include "store/instance_lock.h"

namespace orvekan {

// The data folder is checked first because the lock lives in it. When the lock is busy, the
// handover is tried before any message, so a start that handed its file ends silently. When taking
// the lock fails, the code falls out of the switch to a message that adds the lock's own error
// text after a line break.
ClaimOutcome ClaimSingleInstance(UiSeam& seam, InstanceLock& lock, const std::string& programDir,
                                 const std::function<bool()>& handOver) {
    std::string error;
    if (programDir.empty()) {
        seam.Message("Orvekan を起動できません。データフォルダーを用意できません。", kCaptionError,
                     PromptIcon::Exclamation);
        return ClaimOutcome::Refused;
    }
    switch (lock.TryAcquire(programDir, &error)) {
        case InstanceLock::Result::Acquired:
            return ClaimOutcome::Run;
        case InstanceLock::Result::Busy:
            // The holder may be the command-line tool, or a desktop program that cannot take
            // the file now: then the person learns why nothing opens.
            if (handOver && handOver()) return ClaimOutcome::HandedOver;
            seam.Message(std::string(kInstanceBusyMessage), kCaptionError, PromptIcon::Exclamation);
            return ClaimOutcome::Refused;
        case InstanceLock::Result::Failed:
            break;
    }
    seam.Message("Orvekan を起動できません。\r\n" + error, kCaptionError, PromptIcon::Exclamation);
    return ClaimOutcome::Refused;
}

}  // namespace orvekan
