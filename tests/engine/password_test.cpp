/*
 * Tests of the password derivation and the password types built on it. DerivePassword is checked
 * against its table of 256 primes, against known answers for mode 0 (eight printable characters,
 * the public password) and mode 1 (eight raw bytes), and for its output ranges over many random
 * inputs. PrivatePassword turns typed UTF-8 into CP932 and accepts only exactly eight bytes; its
 * public password is mode 0 of those bytes, which Matches compares against. IsPublicPasswordText
 * checks text that mode 0 could have produced.
 */
#include "engine/password.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvekan {
namespace {

// Besides the endpoints, every integer strictly between neighbouring entries must be composite;
// with strictly rising entries this shows the table skips no prime.
TEST(DerivePassword, PrimeTableIsTheConsecutivePrimesFrom12391To14797) {
    const uint16_t* p = DerivationPrimes();
    EXPECT_EQ(p[0], 12391);
    EXPECT_EQ(p[1], 12401);
    EXPECT_EQ(p[2], 12409);
    EXPECT_EQ(p[254], 14783);
    EXPECT_EQ(p[255], 14797);
    for (int i = 1; i < 256; ++i) {
        ASSERT_LT(p[i - 1], p[i]);
        for (uint32_t between = p[i - 1] + 1u; between < p[i]; ++between) {
            bool composite = false;
            // Trial division up to the square root; the |= keeps going after a divisor is found,
            // which only costs time.
            for (uint32_t d = 2; d * d <= between; ++d) composite |= between % d == 0;
            ASSERT_TRUE(composite) << between << " is a prime missing from the table";
        }
    }
}

TEST(DerivePassword, KnownAnswers) {
    // Computed independently of this code from the derivation's definition.
    struct Case {
        std::string password;
        std::string mode0;
        const char* mode1Hex;
    } cases[] = {
        {"abcdefgh", "2:TMZti2", "3098b059b5eae25e"},
        {"Password", "pGJG?IVR", "5f2cd18ba04a8081"},
        // S2 = 0 makes the chain value 0 from the start: only the low bytes of Vk reach the output.
        {std::string("ab\0defgh", 8), "0>gyIeiu", "10883d3b587c68bf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DerivePassword(0, c.password), c.mode0);
        std::string hex;
        // Mode 1 yields raw bytes, so they are compared as lowercase hex, two digits per byte.
        for (char ch : DerivePassword(1, c.password)) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(ch));
            hex += two;
        }
        EXPECT_EQ(hex, c.mode1Hex);
    }
    EXPECT_NE(DerivePassword(0, "ABCDEFGH"), DerivePassword(0, "abcdefgh"));  // no case folding
}

TEST(DerivePassword, OutputRanges) {
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        const std::string pw = testing::RandomBytes(8, seed);
        const std::string pub = DerivePassword(0, pw);
        // The key is mode 1 of the public password's text, not of the private bytes.
        const std::string key = DerivePassword(1, pub);
        ASSERT_EQ(pub.size(), 8u);
        ASSERT_EQ(key.size(), 8u);
        for (char c : pub) ASSERT_TRUE(c >= '0' && c <= 'z');
        // Each key byte is at least 0x10.
        for (char c : key) ASSERT_GE(static_cast<unsigned char>(c), 16);  // never zero
        ASSERT_EQ(DerivePassword(0, pw), pub);                             // deterministic
    }
}

TEST(PrivatePassword, CountsCp932BytesAndRefusesWhatCp932CannotHold) {
    struct Case {
        std::string typed;
        PasswordProblem problem;
        std::string bytes;  // when valid
    } cases[] = {
        {"secret12", PasswordProblem::kNone, "secret12"},
        // Half-width katakana are one CP932 byte each, three in UTF-8.
        {"ｱｲｳｴｵｶｷｸ", PasswordProblem::kNone, "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8"},
        {"あいうえ", PasswordProblem::kNone, "\x82\xa0\x82\xa2\x82\xa4\x82\xa6"},
        {"", PasswordProblem::kEmpty, ""},
        {"ｱｲｳｴｵｶｷ", PasswordProblem::kTooShort, ""},
        {"abcdefghi", PasswordProblem::kTooLong, ""},
        {"あいうえお", PasswordProblem::kTooLong, ""},
        {"abcdefg\xF0\x9F\x98\x80", PasswordProblem::kNotCp932, ""},
        {"abcdef\xff\xfe", PasswordProblem::kNotCp932, ""},  // not UTF-8 at all
    };
    for (const auto& c : cases) {
        const PrivatePassword password = PrivatePassword::FromTyped(c.typed);
        EXPECT_EQ(password.problem(), c.problem) << c.typed;
        EXPECT_EQ(password.valid(), c.problem == PasswordProblem::kNone) << c.typed;
        EXPECT_EQ(password.bytes(), c.bytes) << c.typed;
    }
    const PrivatePassword kana = PrivatePassword::FromTyped("ｱｲｳｴｵｶｷｸ");
    EXPECT_EQ(kana.PublicPassword(), DerivePassword(0, "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8"));
    EXPECT_TRUE(kana.Matches(kana.PublicPassword()));
    EXPECT_FALSE(kana.Matches(DerivePassword(0, "secret12")));
    // A short password never matches, not even the public password of its zero-padded bytes.
    EXPECT_FALSE(PrivatePassword::FromTyped("abc").Matches(DerivePassword(0, std::string("abc\0\0\0\0\0", 8))));
}

TEST(PublicPasswordText, EightCharactersADerivedPasswordCanHold) {
    EXPECT_TRUE(IsPublicPasswordText("2:TMZti2"));
    EXPECT_TRUE(IsPublicPasswordText("00000000"));
    EXPECT_TRUE(IsPublicPasswordText("zzzzzzzz"));
    // "{" sits just above 'z' and "/" just below '0', the bounds of mode 0's output; "あいうえ" is
    // twelve UTF-8 bytes.
    for (const char* bad : {"", "2:TMZti", "2:TMZti22", "2:TMZti ", "2:TMZti{", "2:TMZti/", "あいうえ",
                            "2:TMZ\nti"}) {
        EXPECT_FALSE(IsPublicPasswordText(bad)) << bad;
    }
}

}  // namespace
}  // namespace orvekan
