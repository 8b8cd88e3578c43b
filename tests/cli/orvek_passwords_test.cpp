// Passwords through the command-line tool: a private password is 8 CP932 bytes, a public one 8
// characters a derived password can hold.
#include <gtest/gtest.h>

#include "cli/orvek_cli_fixture.h"

namespace orvekan {
namespace {

using OrvekPasswordsTest = OrvekCliTest;

TEST_F(OrvekPasswordsTest, PrivatePasswordsAreCountedInCp932Bytes) {
    const std::string kana = "ｱｲｳｴｵｶｷｸ";  // 8 CP932 bytes, 24 in UTF-8
    const std::string kanaPublic = DerivePassword(0, "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8");
    Result r = Run({"pubpass"}, kana + "\n");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, kanaPublic + "\n");
    struct Case {
        std::string typed;
        std::string message;
    } refused[] = {
        {"ｱｲｳｴｵｶｷ", "パスワードは８桁を入力してください。"},
        {"あいうえお", "パスワードは８桁を入力してください。"},
        {"abcdefg\xF0\x9F\x98\x80", "パスワードに、使えない文字が含まれています。"},
    };
    for (const auto& c : refused) {
        Result bad = Run({"pubpass"}, c.typed + "\n");
        EXPECT_EQ(bad.exit, 64) << c.typed;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << c.typed << bad.err;
    }
    // The same password decrypts what was encrypted to its public password.
    WriteFile(work + "doc.bin", "for the kana password");
    ASSERT_EQ(Run({"encrypt", "-r", kanaPublic, "doc.bin"}).exit, 0);
    WriteFile(work + "kana", kana + "\n");
    Result d = Run({"decrypt", "--password-file", "kana", "-o", "out", "doc.CRY"});
    EXPECT_EQ(d.exit, 0) << d.err;
    EXPECT_EQ(ReadFile(work + "out/doc.bin"), "for the kana password");
}

TEST_F(OrvekPasswordsTest, APublicPasswordMustBeOneADerivationCanGive) {
    WriteFile(work + "doc.bin", "x");
    for (const char* bad : {"abcdefg{", "abc defg", "abcdefg", "abcdefghi", "ｱｲｳｴｵｶｷｸ"}) {
        Result r = Run({"encrypt", "-r", bad, "doc.bin"});
        EXPECT_EQ(r.exit, 64) << bad;
        EXPECT_NE(r.err.find("公開パスワードは"), std::string::npos) << bad << r.err;
    }
    EXPECT_FALSE(FileExists(work + "doc.CRY"));
    // An address-book entry is held to the same rule.
    mkdir(data.c_str(), 0700);
    mkdir((data + "/orvekan").c_str(), 0700);
    WriteFile(data + "/orvekan/addbook.csv", "Broken,abc{}efg,,b@example.jp,\r\n");
    Result book = Run({"encrypt", "--to-name", "Broken", "doc.bin"});
    EXPECT_EQ(book.exit, 64) << book.err;
    EXPECT_FALSE(FileExists(work + "doc.CRY"));
}

}  // namespace
}  // namespace orvekan
