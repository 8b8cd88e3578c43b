// Mail text files: CP932 with CR LF when every character fits, UTF-8 behind a byte-order mark
// when one does not, and reading recognises both.
#include "mail/mail_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace orvekan {
namespace {

// Each case is checked in both directions: encoding the text must give exactly these bytes, and
// decoding those bytes must give the text back.
TEST(MailText, WritesCp932WithCrLfWhenEveryCharacterFitsElseUtf8WithMark) {
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    // A single character with no CP932 form (the emoji, the Hangul, the no-break space) switches
    // the whole text to UTF-8 behind the mark, and line ends still become CR LF there.
    const Case cases[] = {
        {"ascii", "Hello\nworld\n", "Hello\r\nworld\r\n"},
        {"japanese", "こんにちは\n～①㈱",
         "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\r\n\x81\x60\x87\x40\x87\x8a"},
        {"half-width kana", "ﾃｽﾄ", "\xc3\xbd\xc4"},
        {"crlf kept once", "a\r\nb", "a\r\nb"},
        {"empty", "", ""},
        {"emoji", "猫😺\n", "\xEF\xBB\xBF猫😺\r\n"},
        {"hangul", "안녕", "\xEF\xBB\xBF안녕"},
        {"no-break space",
         "a\xC2\xA0"
         "b",
         "\xEF\xBB\xBF"
         "a\xC2\xA0"
         "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeMailText(c.text), c.bytes) << c.name;
        // Decoding turns each CR LF into LF, so the "crlf kept once" text, which already holds CR
        // LF, reads back as "a\nb"; encoding it does not double the CR.
        EXPECT_EQ(DecodeMailText(c.bytes), c.text == "a\r\nb" ? "a\nb" : c.text) << c.name;
    }
}

TEST(MailText, ReadsWhatPeersWrite) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"cp932 with lf only", "\x82\xa0\n\x82\xa2", "あ\nい"},
        {"utf-8 without a mark", "あ\r\nい😺", "あ\nい😺"},
        {"neither", "\x82\xa0\xff\n", "あ\xEF\xBF\xBD\n"},
        {"lone cr stays", "a\rb", "a\rb"},
    };
    // Reading accepts CP932 or unmarked UTF-8 and turns CR LF into LF, but leaves a lone CR alone;
    // in the "neither" case only the byte that fits neither encoding is replaced, and the rest is
    // still read as CP932.
    for (const Case& c : cases) EXPECT_EQ(DecodeMailText(c.bytes), c.text) << c.name;
}

TEST(MailText, Utf8Validation) {
    EXPECT_TRUE(IsWellFormedUtf8("plain ascii, あ, 😺"));
    // Each of these byte strings must be refused on its own; PrintToString shows the failing input
    // with its bytes escaped.
    for (const char* bad :
         {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\x80"}) {
        EXPECT_FALSE(IsWellFormedUtf8(bad)) << ::testing::PrintToString(std::string(bad));
    }
}

TEST(MailText, FilesRoundTripAndFailuresAreReported) {
    testing::TempDir dir;
    const std::string path = dir / "mail.txt";
    // One text fits CP932 and the other needs UTF-8, so the round trip covers both ways of
    // writing.
    for (const std::string text : {"件名\n本文です。\n", "絵文字 😺 入り\n"}) {
        std::string error;
        ASSERT_TRUE(WriteMailTextFile(path, text, &error)) << error;
        EXPECT_EQ(ReadMailTextFile(path, &error), text);
    }
    std::string error;
    // A folder that does not exist makes the write fail, and the failure must come with a message.
    EXPECT_FALSE(WriteMailTextFile(dir / "missing/x.txt", "a", &error));
    EXPECT_FALSE(error.empty());
    // Cleared so that a message left by the failed write is not taken for the read's own.
    error.clear();
    EXPECT_FALSE(ReadMailTextFile(dir / "missing.txt", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace orvekan
