#include "store/correspondents.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvekan {
namespace {

TEST(FindCorrespondent, TakesEachLineAfresh) {
    testing::TempDir dir;
    testing::WriteFile(dir / "addbook.csv",
                       "Yamada,PUBKEY01,03-1234,yamada@example.jp,memo,extra\r\nShort,PUBKEY02\r\n"
                       "\x8e\x52\x93\x63,PUBKEY03,,yamada@example.jp\r\n");
    Correspondent a = FindCorrespondent(dir.path(), "PUBKEY01");
    EXPECT_EQ(a.name, "Yamada");
    EXPECT_EQ(a.mailAddress, "yamada@example.jp");
    // A short matching line after a full one: no mail address from the line before.
    Correspondent b = FindCorrespondent(dir.path(), "PUBKEY02");
    EXPECT_EQ(b.name, "Short");
    EXPECT_EQ(b.mailAddress, "");
    EXPECT_EQ(FindCorrespondent(dir.path(), "PUBKEY03").name, "山田");  // CP932 in the file
    EXPECT_EQ(FindCorrespondent(dir.path(), "NOBODY00").name, "");
    EXPECT_EQ(FindCorrespondent(dir / "none/", "PUBKEY01").name, "");
    EXPECT_EQ(FindCorrespondent("", "PUBKEY01").name, "");
}

}  // namespace
}  // namespace orvekan
