#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "messages/store_messages.h"
#include "store/settings_file.h"
#include "store_test_helpers.h"

namespace orvekan::testing {
namespace {

using Lines = std::vector<std::string>;

class SettingsSave : public StoreTest {
protected:
    // A run's values with every remembered choice different from the defaults.
    Settings Changed() {
        Settings s;
        s.homeDir = "/p/";
        s.encryptDir = "/enc/now/";
        s.encryptDirDefault = "/enc/conf/";
        s.decryptDir = "/dec/now/";
        s.decryptDirDefault = "/dec/conf/";
        s.mailDir = "/mail/";
        s.check1 = s.check2 = s.check3 = s.check6 = s.check7 = s.check8 = "True";
        s.check4 = "False";
        s.check5 = "True";
        s.check9 = "True";
        s.check10 = "True";
        s.senderName = "山田太郎";
        s.recipientName = "阿部";
        s.recipientPublicPassword = "ABCD1234";
        s.recipientMailAddress = "abe@example.jp";
        s.signPublicPassword = "wxyz5678";
        s.fontName = "IPAゴシック";
        s.fontSize = "12";
        s.mailSize = "640";
        s.mailPosi = "300";
        s.mailSend = "mailer %%A %%F %%T";
        s.settingsDirty = 1;
        return s;
    }
    Lines SavedLines(const Settings& s) {
        EXPECT_EQ(SaveSettings(where, s), kSettingsOk);
        return Utf8Lines(ReadFile(where.settingsPath));
    }

    SettingsLocation where{dir / "orvekan.ini", dir.path()};
};

TEST_F(SettingsSave, KeepsEveryRememberedChoiceWhenTheRememberBoxesAreTicked) {
    EXPECT_EQ(SavedLines(Changed()),
              (Lines{"[Directory]", "Directory0=/p", "Directory1=/enc/now", "Directory2=/dec/now",
                     "Directory3=/mail", "[Param]", "Check1=True", "Check2=True", "Check3=True",
                     "Check4=False", "Check5=True", "Check6=False", "Check7=True", "Check8=False",
                     "Check9=True", "Check10=True", "発信者=山田太郎", "宛先=阿部",
                     "Password=ABCD1234", "SendAddr=abe@example.jp", "SignPass=wxyz5678",
                     "FontName=IPAゴシック", "FontSize=12", "MailSize=640", "MailPosi=300",
                     "MailSend=mailer %%A %%F %%T"}));
}

TEST_F(SettingsSave, ForgetsWhatTheUntickedBoxesDoNotRemember) {
    Settings s = Changed();
    s.check1 = "False";
    s.check2 = "False";
    s.check3 = "False";
    s.check7 = "true";  // not "True": counts as no and is written as "False"
    s.fontName.clear();
    s.fontSize.clear();
    s.mailSize.clear();
    s.mailPosi.clear();
    s.mailSend.clear();
    EXPECT_EQ(SavedLines(s),
              (Lines{"[Directory]", "Directory0=/p", "Directory1=/enc/conf",
                     "Directory2=/dec/conf", "Directory3=/mail", "[Param]", "Check1=False",
                     "Check2=False", "Check3=False", "Check4=True", "Check5=False",
                     "Check6=False", "Check7=False", "Check8=False", "Check9=False",
                     "Check10=False", "FontName=ＭＳ ゴシック", "FontSize=10", "MailSize=",
                     "MailPosi="}));
}

TEST_F(SettingsSave, CheckOneAndTwoValuesAreWrittenAsTheyStand) {
    Settings s = Changed();
    s.check1 = "yes";
    s.check2 = "";
    Lines lines = SavedLines(s);
    EXPECT_EQ(lines[6], "Check1=yes");
    EXPECT_EQ(lines[7], "Check2=");
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("発信者=", 0), 0u) << line;
        EXPECT_NE(line.rfind("宛先=", 0), 0u) << line;
        EXPECT_NE(line.rfind("SignPass=", 0), 0u) << line;
    }
}

TEST_F(SettingsSave, NothingIsWrittenUnlessDirty) {
    Settings s = Changed();
    s.settingsDirty = 0;
    EXPECT_EQ(SaveSettings(where, s), kSettingsOk);
    EXPECT_FALSE(FileExists(where.settingsPath));
}

TEST_F(SettingsSave, DefaultFileHasExactlyTheDefaultLines) {
    ASSERT_EQ(WriteDefaultSettings(where), kSettingsOk);
    const std::string p = dir.path();
    EXPECT_EQ(ReadFile(where.settingsPath),
              Cp932Lines({"[Directory]", "Directory0=" + p.substr(0, p.size() - 1),
                          "Directory1=" + p + "crypt", "Directory2=" + p + "temp",
                          "Directory3=" + p + "mail", "[Param]", "Check1=False", "Check2=False",
                          "Check3=False", "Check4=True", "Check5=False", "Check6=False",
                          "Check7=False", "Check8=False", "発信者=", "Password=",
                          "FontName=ＭＳ ゴシック", "FontSize=10"}));
}

TEST_F(SettingsSave, UnchangedDefaultFileIsNotRewritten) {
    ASSERT_EQ(WriteDefaultSettings(where), kSettingsOk);
    Settings s;
    ASSERT_EQ(LoadSettings(where, s), kSettingsOk);
    EXPECT_EQ(s.settingsDirty, 0);
    EXPECT_EQ(s.encryptDir, dir / "crypt/");
    EXPECT_EQ(s.mailDir, dir / "mail/");
    EXPECT_EQ(s.check9, "");
    // Anything written now would replace this marker.
    WriteFile(where.settingsPath, "marker");
    EXPECT_EQ(SaveSettings(where, s), kSettingsOk);
    EXPECT_EQ(ReadFile(where.settingsPath), "marker");
}

TEST_F(SettingsSave, JapaneseValuesSurviveTheRoundTripThroughCp932) {
    Settings s = Changed();
    s.homeDir = dir.path();
    s.encryptDir = s.encryptDirDefault = "/データ/暗号化/";
    s.decryptDir = s.decryptDirDefault = "/データ/復号化/";
    s.mailDir = "/データ/メール/";
    s.senderName = "髙橋 ～①㈱";  // characters that only CP932, not plain Shift_JIS, holds
    s.mailSend = "送信 %%A";
    ASSERT_EQ(SaveSettings(where, s), kSettingsOk);
    const std::string bytes = ReadFile(where.settingsPath);
    EXPECT_NE(bytes.find(*Utf8ToCp932("発信者=髙橋 ～①㈱\r\n")), std::string::npos);
    Settings back;
    ASSERT_EQ(LoadSettings(where, back), kSettingsOk);
    back.settingsDirty = 1;
    EXPECT_EQ(back.homeDir, s.homeDir);
    EXPECT_EQ(back.encryptDir, s.encryptDir);
    EXPECT_EQ(back.decryptDirDefault, s.decryptDirDefault);
    EXPECT_EQ(back.mailDir, s.mailDir);
    EXPECT_EQ(back.senderName, s.senderName);
    EXPECT_EQ(back.recipientName, s.recipientName);
    EXPECT_EQ(back.fontName, s.fontName);
    EXPECT_EQ(back.mailSend, s.mailSend);
    // Saving what was loaded gives the same bytes again.
    ASSERT_EQ(SaveSettings(where, back), kSettingsOk);
    EXPECT_EQ(ReadFile(where.settingsPath), bytes);
}

TEST_F(SettingsSave, TextCp932CannotHoldIsRefusedAndNamed) {
    WriteFile(where.settingsPath, "old");
    Settings s = Changed();
    s.senderName = "Émile 😀";
    SettingsError error;
    EXPECT_EQ(SaveSettings(where, s, &error), kSettingsCannotOpen);
    EXPECT_EQ(SettingsErrorText(error), "「発信者=」の値に保存できない文字が含まれています。");
    EXPECT_EQ(ReadFile(where.settingsPath), "old");
}

// A file another program damaged (bytes that are not CP932) loads with U+FFFD where the bytes
// were bad. Saving the settings back keeps those bytes as they were instead of refusing the
// whole file at the end of a run; only a value the person changed must be CP932 text.
TEST_F(SettingsSave, BytesThatAreNotCp932AreWrittenBackAsTheFileHeldThem) {
    const std::string sender = *Utf8ToCp932("発信者=") + "A\x81";
    const std::string directory = "Directory1=/srv/\x80x//";
    WriteFile(where.settingsPath, "[Directory]\r\nDirectory0=/p\r\n" + directory +
                                      "\r\n[Param]\r\nCheck1=True\r\nCheck3=True\r\n" + sender + "\r\n");
    Settings loaded;
    ASSERT_EQ(LoadSettings(where, loaded), kSettingsOk);
    ASSERT_EQ(loaded.senderName, "A\xEF\xBF\xBD");
    ASSERT_EQ(loaded.encryptDir, "/srv/\xEF\xBF\xBDx/");
    loaded.settingsDirty = 1;
    ASSERT_EQ(SaveSettings(where, loaded), kSettingsOk);
    const std::string saved = ReadFile(where.settingsPath);
    EXPECT_NE(saved.find("\r\n" + sender + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nDirectory1=/srv/\x80x\r\n"), std::string::npos);

    // Loaded again and saved again, the file stays the same.
    Settings again;
    ASSERT_EQ(LoadSettings(where, again), kSettingsOk);
    EXPECT_EQ(again.senderName, loaded.senderName);
    again.settingsDirty = 1;
    ASSERT_EQ(SaveSettings(where, again), kSettingsOk);
    EXPECT_EQ(ReadFile(where.settingsPath), saved);

    // A changed value is text again: U+FFFD typed or left in it cannot be saved, naming the key.
    Settings changed = again;
    changed.senderName = "B\xEF\xBF\xBD";
    SettingsError error;
    EXPECT_EQ(SaveSettings(where, changed, &error), kSettingsCannotOpen);
    EXPECT_EQ(SettingsErrorText(error), "「発信者=」の値に保存できない文字が含まれています。");
    EXPECT_EQ(ReadFile(where.settingsPath), saved);
    changed.senderName = "山田";
    ASSERT_EQ(SaveSettings(where, changed), kSettingsOk);
    EXPECT_NE(ReadFile(where.settingsPath).find("\r\n" + *Utf8ToCp932("発信者=山田") + "\r\n"), std::string::npos);
}

// The settings file is CP932 like the rest of our formats, so a program folder whose path
// CP932 cannot hold gets no default file; the first start reports it.
TEST_F(SettingsSave, DefaultFileIsRefusedForAFolderCp932CannotName) {
    SettingsLocation accented{dir / "orvekan.ini", "/home/josé/.local/share/orvekan/"};
    SettingsError error;
    EXPECT_EQ(WriteDefaultSettings(accented, &error), kSettingsCannotOpen);
    EXPECT_EQ(SettingsErrorText(error), "「Directory0=」の値に保存できない文字が含まれています。");
    EXPECT_FALSE(FileExists(accented.settingsPath));
}

TEST_F(SettingsSave, AValueTooLongToLoadBackIsRefused) {
    Settings s = Changed();
    s.mailSend = std::string(70000, 'x');
    SettingsError error;
    EXPECT_EQ(SaveSettings(where, s, &error), kSettingsCannotOpen);
    EXPECT_EQ(SettingsErrorText(error), "「MailSend=」の値が長すぎます。");
    EXPECT_FALSE(FileExists(where.settingsPath));
}

TEST_F(SettingsSave, ALineEndInsideAValueIsRefused) {
    WriteFile(where.settingsPath, "old");
    Settings s = Changed();
    s.mailSend = "mailer\r\nCheck6=True";
    SettingsError error;
    EXPECT_EQ(SaveSettings(where, s, &error), kSettingsCannotOpen);
    EXPECT_EQ(SettingsErrorText(error), "「MailSend=」の値に改行は使えません。");
    EXPECT_EQ(ReadFile(where.settingsPath), "old");
}

// A key is found anywhere in a line when the file is read, so a value holding a key's text
// would read back as something else (and shift the values after it). Such a value is refused,
// naming the key it holds; the old file stays.
TEST_F(SettingsSave, AValueThatWouldReadBackAsAnotherKeyIsRefused) {
    struct Case {
        std::string Settings::*field;
        std::string value;
        std::string error;
    };
    const Case cases[] = {
        {&Settings::mailPosi, "300Check4=False", "「MailPosi=」の値に「Check4=」は使えません。"},
        {&Settings::senderName, "山田 Password=x", "「発信者=」の値に「Password=」は使えません。"},
        // A key tested after the value's own is found in what is left of the line.
        {&Settings::senderName, "宛先=阿部", "「発信者=」の値に「宛先=」は使えません。"},
        // "イ" is 0x83 0x43 in CP932: its second byte and "heck1=" spell "Check1=".
        {&Settings::fontName, "イheck1=", "「FontName=」の値に「Check1=」は使えません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteFile(where.settingsPath, "old");
        Settings s = Changed();
        s.*c.field = c.value;
        SettingsError error;
        EXPECT_EQ(SaveSettings(where, s, &error), kSettingsCannotOpen);
        EXPECT_EQ(SettingsErrorText(error), c.error);
        EXPECT_EQ(ReadFile(where.settingsPath), "old");
    }
}

// A value holding its own key reads back whole: the loader takes what follows the key's length.
TEST_F(SettingsSave, AValueHoldingItsOwnKeyReadsBackWhole) {
    Settings s = Changed();
    s.fontName = "FontName=IPA";
    ASSERT_EQ(SaveSettings(where, s), kSettingsOk);
    Settings back;
    ASSERT_EQ(LoadSettings(where, back), kSettingsOk);
    EXPECT_EQ(back.fontName, "FontName=IPA");
}

// Found by fuzzing: a damaged file whose values saved once wrote a "FontSize=" line holding
// "Check8="; that line read back cut inside a double-byte character, and the values loaded from
// our own file could then never be saved again. The first save now refuses the value.
TEST_F(SettingsSave, ADamagedValueHoldingAnotherKeyIsRefusedAtTheFirstSave) {
    const std::string damaged =
        std::string("\0\0\0", 3) + std::string(63, '\x9c') + std::string("\0\0\0\x01\0", 5) +
        "FontSize=Send=mDiai\xc6\xc6\xc6\xc6" "Check8=i\xc8\n\n\n\n\n\n\n\r";
    WriteFile(where.settingsPath, damaged);
    Settings loaded;
    ASSERT_EQ(LoadSettings(where, loaded), kSettingsOk);
    loaded.settingsDirty = 1;
    SettingsError error;
    EXPECT_EQ(SaveSettings(where, loaded, &error), kSettingsCannotOpen);
    EXPECT_EQ(SettingsErrorText(error), "「FontSize=」の値に「Check8=」は使えません。");
    EXPECT_EQ(ReadFile(where.settingsPath), damaged);
}

// The fault this guards against: a save cut short by a full disk used to leave a truncated
// settings file behind.
TEST_F(SettingsSave, FailedWriteLeavesTheOldFileExactlyAsItWas) {
    ASSERT_EQ(WriteDefaultSettings(where), kSettingsOk);
    const std::string before = ReadFile(where.settingsPath);
    for (int64_t budget : {0, 1, 20, 200}) {
        io_faults::FailWritesAfter(budget);
        SettingsError error;
        EXPECT_EQ(SaveSettings(where, Changed(), &error), kSettingsCannotOpen) << budget;
        EXPECT_EQ(WriteDefaultSettings(where), kSettingsCannotOpen) << budget;
        io_faults::Reset();
        EXPECT_EQ(error.cause, SettingsError::Cause::kFile);
        EXPECT_EQ(ReadFile(where.settingsPath), before) << budget;
        EXPECT_TRUE(StagedFilesIn(dir.path()).empty()) << budget;
    }
}

TEST_F(SettingsSave, FileThatCannotBeCreatedLeavesTheOldOneAlone) {
    WriteFile(where.settingsPath, "old");
    // The new file cannot be made (as in a folder this user may not write, which root could).
    RecordingCalls calls;
    calls.failCreate = EACCES;
    ScopedFileSystemCalls use(calls);
    EXPECT_EQ(SaveSettings(where, Changed()), kSettingsCannotOpen);
    EXPECT_EQ(WriteDefaultSettings(where), kSettingsCannotOpen);
    EXPECT_EQ(ReadFile(where.settingsPath), "old");
}

TEST_F(SettingsSave, WrittenFileIsOwnerOnly) {
    ASSERT_EQ(SaveSettings(where, Changed()), kSettingsOk);
    struct stat st {};
    ASSERT_EQ(stat(where.settingsPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

}  // namespace
}  // namespace orvekan::testing
