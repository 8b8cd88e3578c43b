#include "common/display_text.h"

#include <gtest/gtest.h>

namespace orvekan {
namespace {

TEST(DisplayText, ControlCharactersAndBrokenBytesBecomeVisible) {
    struct Case {
        std::string in, terminal, json;
    } cases[] = {
        {"見積書 v2.doc", "見積書 v2.doc", "\"見積書 v2.doc\""},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd", "\"a\\tb\\nc\\rd\""},
        // An escape sequence that would set the window title, then a colour.
        {"\x1b]0;owned\x07x\x1b[31m", "\\x1B]0;owned\\x07x\\x1B[31m", "\"\\u001b]0;owned\\u0007x\\u001b[31m\""},
        {std::string("nul\0!", 5), "nul\\x00!", "\"nul\\u0000!\""},
        {"del\x7f", "del\\x7F", "\"del\\u007f\""},
        {"csi\xc2\x9b" "2J", "csi\\u009B2J", "\"csi\\u009b2J\""},               // C1 CSI
        {"txt.\xe2\x80\xae" "fdp", "txt.\\u202Efdp", "\"txt.\\u202efdp\""},   // right-to-left override
        {"bad\xff\xfe", "bad\\xFF\\xFE", "\"bad\\ufffd\\ufffd\""},
        {"cut\xe3\x81", "cut\\xE3\\x81", "\"cut\\ufffd\\ufffd\""},
        {"overlong\xc0\xaf", "overlong\\xC0\\xAF", "\"overlong\\ufffd\\ufffd\""},
        {"surrogate\xed\xa0\x80", "surrogate\\xED\\xA0\\x80", "\"surrogate\\ufffd\\ufffd\\ufffd\""},
        {"quote\"back\\", "quote\"back\\", "\"quote\\\"back\\\\\""},
        {"emoji\xf0\x9f\x98\x80", "emoji\xf0\x9f\x98\x80", "\"emoji\xf0\x9f\x98\x80\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalSafe(c.in), c.terminal) << c.in;
        EXPECT_EQ(JsonQuoted(c.in), c.json) << c.in;
    }
}

}  // namespace
}  // namespace orvekan
