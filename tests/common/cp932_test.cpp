#include "common/cp932.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvekan {
namespace {

TEST(Cp932, RoundTripsWindowsOnlyCharacters) {
    // ～ ① ㈱ exist in Japanese Windows text but not in strict Shift_JIS.
    const std::string text = "ﾌｧｲﾙ設定を保存 ＭＳ ゴシック ～ ① ㈱";
    auto bytes = Utf8ToCp932(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
              "\xcc\xa7\xb2\xd9\x90\xdd\x92\xe8\x82\xf0\x95\xdb\x91\xb6\x20\x82\x6c\x82\x72\x20"
              "\x83\x53\x83\x56\x83\x62\x83\x4e\x20\x81\x60\x20\x87\x40\x20\x87\x8a");
    EXPECT_EQ(Cp932ToUtf8(*bytes), text);
    EXPECT_EQ(Cp932Length(text), bytes->size());
    // Backslash and tilde keep their ASCII meaning (no yen sign, no overline).
    EXPECT_EQ(Cp932ToUtf8("a\\b~"), "a\\b~");
}

TEST(Cp932, UnconvertibleCharacterFailsWithItsOffset) {
    size_t bad = 0;
    EXPECT_FALSE(Utf8ToCp932("ab😀c", &bad));
    EXPECT_EQ(bad, 2u);
    EXPECT_FALSE(Cp932Length("é"));  // Latin-1 letters have no CP932 code
    EXPECT_FALSE(Cp932ToUtf8("\x83"));  // a lead byte without its trail byte
}

// The converters are kept open between calls: a failure part-way must not leave state behind
// for the next text, and threads must not share one.
TEST(Cp932, KeptConvertersStartEveryTextAfresh) {
    EXPECT_TRUE(Cp932Available());
    EXPECT_FALSE(Cp932ToUtf8("\x83"));  // stops inside a character
    EXPECT_EQ(Cp932ToUtf8("\x83\x5C"), "ソ");
    EXPECT_FALSE(Utf8ToCp932("\xE3\x82"));  // a cut UTF-8 sequence
    EXPECT_EQ(Utf8ToCp932("ソ"), "\x83\x5C");

    const std::string text = "並行して変換する文字列 ～①";
    const std::string bytes = Utf8ToCp932(text).value_or("");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (Utf8ToCp932(text) != bytes || Cp932ToUtf8(bytes) != text) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Cp932, LossyDecodeMarksBadBytes) {
    EXPECT_EQ(Cp932ToUtf8Lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Cp932ToUtf8Lossy("\x83\x5C"), "ソ");
}

TEST(Cp932, TruncationNeverSplitsACharacter) {
    const std::string s = "a\x83\x5C" "b";  // a ソ b
    EXPECT_EQ(Cp932Truncate(s, 2), "a");
    EXPECT_EQ(Cp932Truncate(s, 3), "a\x83\x5C");
    EXPECT_EQ(Cp932Truncate(s, 10), s);
    EXPECT_EQ(Utf8TruncateToCp932Bytes("日本語abc", 5), "日本");
    EXPECT_EQ(Utf8TruncateToCp932Bytes("ｱｲｳ", 2), "ｱｲ");  // half-width kana take one byte
}

}  // namespace
}  // namespace orvekan
