/*
 * Checks how LoadSettings turns a CP932 settings file into Settings fields. A table of cases
 * writes UTF-8 lines as CP932 with CR LF, loads them into a fresh Settings and compares chosen
 * string fields through member pointers. Fixture tests then cover byte-level keys and values,
 * fields the file leaves alone, bare LF line ends, a missing file, a read failure part way and a
 * very long line. Cases also check whether settingsDirty ends at 0 or keeps the caller's value.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "store/settings_file.h"
#include "store_test_helpers.h"

namespace orvekan::testing {
namespace {

// Passed as the program folder. homeDir, and mailDir when it falls back, must equal this string
// exactly, trailing separator included.
constexpr const char* kProgramDir = "/home/user/.local/share/orvekan/";

// The member pointer lets one table row check any string field of Settings. value is what that
// field must hold after loading.
struct Expect {
    std::string Settings::*member;
    std::string value;
};

// what is the failure text and, through NameFromWhat, the test name. lines are UTF-8 and become
// CP932 in the file. Fields not listed in expect are not checked.
struct LoadCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Expect> expect;
};

// A failure report shows the case's description instead of the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class SettingsLoad : public StoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, SetsTheValuesTheLinesName) {
    const LoadCase& c = GetParam();
    SettingsLocation where{dir / "orvekan.ini", kProgramDir};
    WriteFile(where.settingsPath, Cp932Lines(c.lines));
    Settings s;
    // Set to 1 first, so the final check shows that LoadSettings clears the flag rather than
    // finding it already 0.
    s.settingsDirty = 1;
    ASSERT_EQ(LoadSettings(where, s), kSettingsOk);
    for (const Expect& e : c.expect) EXPECT_EQ(s.*e.member, e.value) << c.what;
    EXPECT_EQ(s.settingsDirty, 0);
}

// The loader finds a key anywhere in a line but takes the value by skipping the key's byte length
// from the line's start, then searches the shortened line again. Example: "xCheck1=True" contains
// "Check1=" (7 bytes); skipping 7 bytes from "x" leaves "=True". "発信者=FontSize=10" skips 7 CP932
// bytes, leaving "FontSize=10", which then also fills fontSize with "10".
const LoadCase kLoadCases[] = {
    {"a key inside a value is found again on the shortened line",
     {"発信者=FontSize=10"},
     {{&Settings::senderName, "FontSize=10"}, {&Settings::fontSize, "10"}}},
    {"the shortening starts at the first byte, not at the key",
     {"xCheck1=True"},
     {{&Settings::check1, "=True"}}},
    {"an earlier key eats a later key's text",
     {"発信者=Check1=True"},
     {{&Settings::check1, "Check1=True"}, {&Settings::senderName, ""}}},
    {"Check10= is not Check1=",
     {"Check10=True"},
     {{&Settings::check1, ""}, {&Settings::check10, "True"}}},
    {"values stand as written, lower case included",
     {"Check1=true", "Check2=False", "Check9=True"},
     {{&Settings::check1, "true"}, {&Settings::check2, "False"}, {&Settings::check9, "True"}}},
    {"Directory1= with a trailing separator",
     {"Directory1=/srv/暗号/"},
     {{&Settings::encryptDir, "/srv/暗号/"}, {&Settings::encryptDirDefault, "/srv/暗号/"}}},
    {"Directory1= without a trailing separator",
     {"Directory1=/srv/暗号"},
     {{&Settings::encryptDir, "/srv/暗号/"}, {&Settings::encryptDirDefault, "/srv/暗号/"}}},
    {"Directory1= with doubled separators keeps one",
     {"Directory1=/srv/x//"},
     {{&Settings::encryptDir, "/srv/x/"}, {&Settings::encryptDirDefault, "/srv/x/"}}},
    {"Directory3= of the root folder",
     {"Directory3=/"},
     {{&Settings::mailDir, "/"}}},
    {"Directory2= fills both decryption directories",
     {"Directory2=/srv/plain"},
     {{&Settings::decryptDir, "/srv/plain/"}, {&Settings::decryptDirDefault, "/srv/plain/"}}},
    {"an empty Directory1= leaves the directories unset",
     {"Directory1="},
     {{&Settings::encryptDir, ""}, {&Settings::encryptDirDefault, ""}}},
    {"HomeDir follows ProgramDir whatever the file says",
     {"Directory0=/old/place", "Directory3=/old/place/mail"},
     {{&Settings::homeDir, kProgramDir}, {&Settings::mailDir, "/old/place/mail/"}}},
    {"an empty Directory3= falls back to HomeDir",
     {"Directory0=/old/place", "Directory3="},
     {{&Settings::mailDir, kProgramDir}}},
    {"a missing Directory3= falls back to HomeDir",
     {"Directory0=/old/place"},
     {{&Settings::mailDir, kProgramDir}}},
    {"without Directory0= HomeDir and MailDir stay empty",
     {"[Directory]", "Directory1=/srv/x", "[Param]"},
     {{&Settings::homeDir, ""}, {&Settings::mailDir, ""}}},
    {"the last line wins",
     {"宛先=鈴木", "Password=AAAAAAAA", "宛先=佐藤"},
     {{&Settings::recipientName, "佐藤"}, {&Settings::recipientPublicPassword, "AAAAAAAA"}}},
    {"the nine-byte keys",
     {"SendAddr=a@example.jp", "SignPass=Zz09Zz09", "FontName=ＭＳ 明朝", "MailSize=640",
      "MailPosi=320", "MailSend=mailer -t %%A -f %%F -s %%T"},
     {{&Settings::recipientMailAddress, "a@example.jp"},
      {&Settings::signPublicPassword, "Zz09Zz09"},
      {&Settings::fontName, "ＭＳ 明朝"},
      {&Settings::mailSize, "640"},
      {&Settings::mailPosi, "320"},
      {&Settings::mailSend, "mailer -t %%A -f %%F -s %%T"}}},
};

INSTANTIATE_TEST_SUITE_P(EdgeCases, SettingsLoad, ::testing::ValuesIn(kLoadCases), NameFromWhat());

class SettingsLoadFile : public StoreTest {
protected:
    // Same program folder as the table cases, so homeDir results can be compared with kProgramDir.
    SettingsLocation where{dir / "orvekan.ini", kProgramDir};
};

TEST_F(SettingsLoadFile, KeysAreSevenAndFiveBytesInTheFile) {
    // The 7- and 5-byte lengths are what the value offsets in this test and in the table rely on.
    EXPECT_EQ(Utf8ToCp932("発信者=")->size(), 7u);
    EXPECT_EQ(Utf8ToCp932("宛先=")->size(), 5u);
    // "ab発信者=x": seven bytes from the line's start leave the last byte of 者, "=" and "x".
    // That byte (0xD2) is a half-width katakana on its own, so the value is "ﾒ=x".
    WriteFile(where.settingsPath, "ab" + *Utf8ToCp932("発信者=x") + "\r\n");
    Settings s;
    ASSERT_EQ(LoadSettings(where, s), kSettingsOk);
    EXPECT_EQ(s.senderName, "ﾒ=x");
}

TEST_F(SettingsLoadFile, InvalidBytesShowAsReplacementCharacters) {
    // "A" followed by a lone 0x81 byte, which cannot form a character, so the value has one
    // invalid byte at its end.
    WriteFile(where.settingsPath, *Utf8ToCp932("宛先=") + "A\x81" + "\r\n");
    Settings s;
    ASSERT_EQ(LoadSettings(where, s), kSettingsOk);
    EXPECT_EQ(s.recipientName, "A\xEF\xBF\xBD");
}

TEST_F(SettingsLoadFile, KeysMissingFromTheFileKeepTheirValues) {
    // A blank line and a line without any key are skipped. Loading only overwrites fields whose
    // keys appear, so the caller's other values stay.
    WriteFile(where.settingsPath, Cp932Lines({"", "FontSize=12", "ignored line"}));
    Settings s;
    s.fontName = "before";
    s.fontSize = "8";
    ASSERT_EQ(LoadSettings(where, s), kSettingsOk);
    EXPECT_EQ(s.fontName, "before");
    EXPECT_EQ(s.fontSize, "12");
}

TEST_F(SettingsLoadFile, AcceptsLinesEndedByLineFeedAloneAndALastLineWithoutEnd) {
    // The last line has no line end at all, and the first ends in LF alone.
    WriteFile(where.settingsPath, "Check1=True\nCheck2=True");
    Settings s;
    ASSERT_EQ(LoadSettings(where, s), kSettingsOk);
    EXPECT_EQ(s.check1, "True");
    EXPECT_EQ(s.check2, "True");
}

TEST_F(SettingsLoadFile, MissingFileChangesNothing) {
    Settings s;
    s.senderName = "山田";
    s.settingsDirty = 1;
    // With no file, neither the value nor the dirty flag is touched.
    EXPECT_EQ(LoadSettings(where, s), kSettingsCannotOpen);
    EXPECT_EQ(s.senderName, "山田");
    EXPECT_EQ(s.settingsDirty, 1);
}

TEST_F(SettingsLoadFile, ReadErrorPartWayIsAFailureAndChangesNothing) {
    std::vector<std::string> lines;
    // 200 lines of "Check1=True" make a file long enough for the read fault below to strike before
    // the end.
    for (int i = 0; i < 200; ++i) lines.push_back("Check1=True");
    WriteFile(where.settingsPath, Cp932Lines(lines));
    Settings s;
    s.check1 = "False";
    s.settingsDirty = 1;
    // Reads fail after this budget, so LoadSettings gets a read error part way through the file.
    io_faults::FailReadsAfter(300);
    SettingsError error;
    EXPECT_EQ(LoadSettings(where, s, &error), kSettingsReadFailed);
    // Reset straight after the call, so the fault only affects LoadSettings and not the file reads
    // of later tests.
    io_faults::Reset();
    EXPECT_EQ(error.cause, SettingsError::Cause::kFile);
    // check1 stays "False" even though lines before the failure said "True", so no value from the
    // file is applied when the read fails.
    EXPECT_EQ(s.check1, "False");
    EXPECT_EQ(s.settingsDirty, 1);
}

TEST_F(SettingsLoadFile, AVeryLongLineIsBoundedNotFatal) {
    // A 200000-byte value, followed by a normal line that must still be read after the long one.
    std::string bytes = "MailSend=" + std::string(200000, 'x') + "\r\nCheck2=True\r\n";
    WriteFile(where.settingsPath, bytes);
    Settings s;
    ASSERT_EQ(LoadSettings(where, s), kSettingsOk);
    // The value is cut below 70000 bytes, but it keeps its start.
    EXPECT_LT(s.mailSend.size(), 70000u);
    EXPECT_EQ(s.mailSend.substr(0, 10), "xxxxxxxxxx");
    EXPECT_EQ(s.check2, "True");
}

}  // namespace
}  // namespace orvekan::testing
