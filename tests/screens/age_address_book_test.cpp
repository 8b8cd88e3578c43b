// The age recipient column of the address book: shown, added, changed, moved with a renamed
// entry, removed with its entry, refused when it is not an age recipient; kept in
// "addbook-age.csv" while "addbook.csv" stays byte for byte as it was.
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include "engine/age_keys.h"
#include "screens/add_book.h"
#include "screens/orvekan_main.h"
#include "store/age_recipient_book.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

class AgeAddressBookTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        PrepareFinishedFirstStart();
        for (int i = 0; i < 3; ++i)
            keys.push_back(EncodeAgeRecipient(AgeIdentity::Generate().recipient()));
    }
    // Starts with these address-book lines (UTF-8, written as CP932) and age-book text.
    void Start(const std::vector<std::string>& lines, const std::string& ageText = "") {
        std::string bytes;
        for (const std::string& l : lines) bytes += Utf8ToCp932(l).value() + "\r\n";
        WriteFile(BookPath(), bytes);
        if (!ageText.empty()) WriteFile(AgePath(), ageText);
        CreateForms();
        seam.ClearRecord();
        forms->Orvekan->BitBtn5Click();
        book = forms->AddBook.get();
    }
    std::string BookPath() const { return ProgramDir() + "addbook.csv"; }
    std::string AgePath() const { return ProgramDir() + "addbook-age.csv"; }

    // Changes row `row`: the name (kept when empty) and the age field as given.
    void Change(int row, const QString& name, const QString& age) {
        book->StringGrid1->selectRow(row);
        Click(book->SpeedButton4);
        if (!name.isEmpty()) TypeInto(book->Edit1, name);
        TypeInto(book->Edit6, age);
        Click(book->SpeedButton2);
    }
    std::string AgeCell(int row) const {
        return book->StringGrid1->item(row, TAddBook::kAgeColumn)->text().toStdString();
    }
    void Close() { book->close(); }

    TAddBook* book = nullptr;
    std::vector<std::string> keys;
};

TEST_F(AgeAddressBookTest, AnAgeRecipientIsShownChangedAndKeptBesideTheAddressBook) {
    Start({"佐藤,Ab3dEf9h,,hanako@example.jp,", "山田,Zy8xWv7u,,,"}, "佐藤," + keys[0] + "\n");
    const std::string before = ReadFile(BookPath());
    EXPECT_EQ(AgeCell(0), keys[0]);
    EXPECT_EQ(AgeCell(1), "");
    // The change shows the stored value in the field.
    book->StringGrid1->selectRow(0);
    Click(book->SpeedButton4);
    EXPECT_EQ(book->Edit6->text().toStdString(), keys[0]);
    Click(book->SpeedButton2);

    // Given in upper case with spaces around (as pasted): stored as age writes it.
    std::string upper = keys[1];
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Change(1, "", QString::fromStdString("  " + upper + " "));
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(AgeCell(1), keys[1]);
    Close();
    EXPECT_EQ(ReadFile(BookPath()), before);
    EXPECT_EQ(ReadFile(AgePath()), "佐藤," + keys[0] + "\n山田," + keys[1] + "\n");
}

TEST_F(AgeAddressBookTest, ARecipientMovesWithARenamedEntryAndGoesWithADeletedOne) {
    Start({"佐藤,Ab3dEf9h,,,", "山田,Zy8xWv7u,,,", "渡辺,Mn5pQr2s,,,"},
          "佐藤," + keys[0] + "\n山田," + keys[1] + "\n渡辺," + keys[2] + "\n");
    Change(0, QString::fromUtf8("佐藤 花子"), QString::fromStdString(keys[0]));
    // Emptied: the recipient goes, the entry stays.
    Change(2, "", "");
    book->StringGrid1->selectRow(1);
    seam.answers = {PromptAnswer::Ok};
    Click(book->SpeedButton5);
    ASSERT_EQ(book->Book().Size(), 2u);
    Close();
    EXPECT_EQ(ReadFile(AgePath()), "佐藤 花子," + keys[0] + "\n");
    const std::string csv = Cp932ToUtf8(ReadFile(BookPath())).value();
    EXPECT_EQ(csv, "佐藤 花子,Ab3dEf9h,,,\r\n渡辺,Mn5pQr2s,,,\r\n");
}

TEST_F(AgeAddressBookTest, WhatIsNoAgeRecipientIsRefusedAndTheEditStaysOpen) {
    Start({"佐藤,Ab3dEf9h,,,"});
    const std::string before = ReadFile(BookPath());
    std::string damaged = keys[0];
    damaged.back() = damaged.back() == 'q' ? 'p' : 'q';  // the checksum no longer matches
    const std::string cases[] = {"age1", damaged, "AGE-SECRET-KEY-1" + keys[0].substr(4),
                                 "Ab3dEf9h"};
    for (const std::string& typed : cases) {
        SCOPED_TRACE(typed);
        seam.ClearRecord();
        Change(0, "", QString::fromStdString(typed));
        EXPECT_EQ(seam.messages, std::vector<PromptMessage>{Box(
                                     "age の受取人 (age1...) ではありません。\r\n'" + typed + "'",
                                     "エラー", PromptIcon::Exclamation)});
        EXPECT_TRUE(book->Editing());
        Click(book->SpeedButton2);  // still refused: nothing was corrected
        TypeInto(book->Edit6, "");
        Click(book->SpeedButton2);
        EXPECT_FALSE(book->Editing());
    }
    // Adding an entry with a recipient but no name: the recipient needs one.
    seam.ClearRecord();
    Click(book->SpeedButton1);
    TypeInto(book->Edit2, "Zy8xWv7u");
    TypeInto(book->Edit6, QString::fromStdString(keys[1]));
    Click(book->SpeedButton2);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "age の受取人には名前が必要です。");
    Close();
    EXPECT_FALSE(FileExists(AgePath()));
    EXPECT_EQ(ReadFile(BookPath()), before);
}

TEST_F(AgeAddressBookTest, AnAgeBookThatCannotBeReadIsNotWrittenOver) {
    // Larger than any age book: not read, so a change would lose what it holds.
    const std::string big(5 * 1024 * 1024, 'x');
    Start({"佐藤,Ab3dEf9h,,,"}, big);
    Change(0, "", QString::fromStdString(keys[0]));
    seam.ClearRecord();
    Close();
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text.rfind(
                  "age の受取人を保存できませんでした。\r\n'" + AgePath() + "'", 0),
              0u);
    EXPECT_EQ(ReadFile(AgePath()), big);
}

}  // namespace
}  // namespace orvekan::testing
