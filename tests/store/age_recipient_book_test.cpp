// The age recipients beside the address book: found by name, replaced in place, and lines this
// program cannot read kept when the file is written again.
#include <gtest/gtest.h>

#include "engine/age_keys.h"
#include "store/address_book.h"
#include "store/age_recipient_book.h"
#include "support/test_support.h"

namespace orvekan {
namespace {

TEST(AgeRecipientBook, KeepsWhatItCannotReadAndStoresTheCanonicalSpelling) {
    testing::TempDir dir;
    const std::string a = EncodeAgeRecipient(AgeIdentity::Generate().recipient());
    const std::string b = EncodeAgeRecipient(AgeIdentity::Generate().recipient());
    std::string upper = b;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    testing::WriteFile(dir / "book", "アリス," + a + "\r\nbroken line\nボブ,age1wrong\n");
    AgeRecipientBook book;
    ASSERT_EQ(book.Load(dir / "book"), kAddressBookOk);
    EXPECT_EQ(book.Find("アリス"), a);
    EXPECT_FALSE(book.Find("ボブ").has_value());
    EXPECT_FALSE(book.Set("キャロル", "age1wrong"));
    EXPECT_FALSE(book.Set("a,b", b));
    EXPECT_TRUE(book.Set("アリス", upper));  // replaces, in lower case
    EXPECT_TRUE(book.Set("キャロル", b));
    ASSERT_EQ(book.Write(dir / "book"), kAddressBookOk);
    EXPECT_EQ(testing::ReadFile(dir / "book"),
              "アリス," + b + "\nキャロル," + b + "\nbroken line\nボブ,age1wrong\n");
    EXPECT_TRUE(book.Remove("アリス"));
    EXPECT_FALSE(book.Remove("アリス"));

    AgeRecipientBook missing;
    EXPECT_EQ(missing.Load(dir / "none"), kAddressBookMissing);
    EXPECT_FALSE(missing.Find("アリス").has_value());
}

}  // namespace
}  // namespace orvekan
