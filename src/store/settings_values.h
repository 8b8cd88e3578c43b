// The values of the settings file as the program holds them for the whole run.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvekan {

// Yes/no values are the texts "True" and "False". A value counts as yes only when it is exactly
// "True"; "true", "=True", an empty or a missing value all count as no.
constexpr std::string_view kYes = "True";
constexpr std::string_view kNo = "False";
inline bool IsYes(std::string_view value) { return value == kYes; }
inline std::string YesNo(bool yes) { return std::string(yes ? kYes : kNo); }

// Every value is UTF-8 text (CP932 only in the file). Directories carry one trailing "/" once
// set; an empty directory means "not configured". The screens read and write the members
// directly and raise `settingsDirty` where their own rules say so.
struct Settings {
    std::string homeDir;            // `HomeDir`: always `ProgramDir` after a load ("Directory0=")
    std::string encryptDir;         // `EncryptDir`: in use on the encryption screen
    std::string encryptDirDefault;  // `EncryptDirDefault`: the configured one ("Directory1=")
    std::string decryptDir;         // `DecryptDir`
    std::string decryptDirDefault;  // `DecryptDirDefault` ("Directory2=")
    std::string mailDir;            // `MailDir` ("Directory3="), falls back to `HomeDir`

    std::string check1;   // `Check1`: remember sender name and own public password
    std::string check2;   // `Check2`: remember the recipient
    std::string check3;   // `Check3`: remember the encryption screen's file settings
    std::string check4;   // `Check4`: binary output
    std::string check5;   // `Check5`: text-armoured output
    std::string check6;   // `Check6`: delete the plain file after encryption (never saved on)
    std::string check7;   // `Check7`: remember the decryption screen's file settings
    std::string check8;   // `Check8`: delete the container after decryption (never saved on)
    std::string check9;   // `Check9`: sign
    std::string check10;  // `Check10`: compress

    std::string senderName;               // `SenderName` ("発信者=")
    std::string recipientName;            // `RecipientName` ("宛先=")
    std::string recipientPublicPassword;  // `RecipientPublicPassword` ("Password=")
    std::string recipientMailAddress;     // `RecipientMailAddress` ("SendAddr=")
    std::string signPublicPassword;       // `SignPublicPassword` ("SignPass=")
    std::string fontName;                 // `FontName`
    std::string fontSize;                 // `FontSize`, decimal points
    std::string mailSize;                 // `MailSize`, decimal pixels
    std::string mailPosi;                 // `MailPosi`, decimal pixels
    std::string mailSend;                 // `MailSend`, send command template

    // `SettingsDirty`: 1 when the file must be rewritten at the end of the run.
    int settingsDirty = 0;

    // The values the file held in bytes that are not CP932, as it held them, by key ("発信者=").
    // They load as U+FFFD, one per bad byte; a save writes a value still shown that way back as
    // these bytes, so that the file keeps what it had.
    std::map<std::string, std::string> undecodedValues;
};

}  // namespace orvekan
