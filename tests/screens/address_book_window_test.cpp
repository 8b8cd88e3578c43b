// The address book window: adding, changing and deleting through its controls, the order of
// the entries, picking, and when "addbook.csv" is written.
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include "screens/add_book.h"
#include "screens/orvekan_main.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// Each test starts the program normally, writes an address-book file in CP932 when lines are
// given, and opens the book from the launcher. Records are then cleared, so that only the book's
// own messages are seen.
class AddressBookWindowTest : public WindowTest {
protected:
    // A normal start with this address book file (CP932 lines), the window opened from the
    // launcher.
    void Start(const std::vector<std::string>& lines) {
        PrepareFinishedFirstStart();
        if (!lines.empty()) WriteFile(BookPath(), Cp932Lines(lines));
        CreateForms();
        // Messages from the start are dropped here, so the expectations below count only those of
        // the book window.
        seam.ClearRecord();
        forms->Orvekan->BitBtn5Click();
        book = forms->AddBook.get();
        ASSERT_TRUE(book->isVisible());
    }
    std::string BookPath() const { return ProgramDir() + "addbook.csv"; }

    // Each line is converted to CP932 and ended with CR LF; value() throws when a line has no
    // CP932 form, so the test stops instead of writing a partial file.
    static std::string Cp932Lines(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& l : lines) bytes += Utf8ToCp932(l).value() + "\r\n";
        return bytes;
    }

    // Add presses the add button, types the fields and commits with the confirm button; ChangeRow
    // selects the row first and presses the change button instead.
    void Add(const std::vector<QString>& fields) {
        Click(book->SpeedButton1);
        Type(fields);
        Click(book->SpeedButton2);
    }
    void ChangeRow(int row, const std::vector<QString>& fields) {
        book->StringGrid1->selectRow(row);
        Click(book->SpeedButton4);
        Type(fields);
        Click(book->SpeedButton2);
    }
    void Type(const std::vector<QString>& fields) {
        QLineEdit* edits[] = {book->Edit1, book->Edit2, book->Edit3, book->Edit4, book->Edit5};
        // Fields beyond those given are typed empty, so every edit is overwritten and nothing from
        // an earlier entry stays in it.
        for (size_t i = 0; i < 5; ++i) TypeInto(edits[i], i < fields.size() ? fields[i] : "");
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const AddressEntry& e : book->GridEntries()) names.push_back(e.name);
        return names;
    }
    void DoubleClickRow(int row) {
        QTableWidget* grid = book->StringGrid1;
        // The double-click goes to the centre of the row's first cell on the viewport, as a real
        // mouse would.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    TAddBook* book = nullptr;
};

TEST_F(AddressBookWindowTest, GridHasTheTitledColumnsAndOneEmptyRowForAnEmptyBook) {
    Start({});
    QTableWidget* grid = book->StringGrid1;
    // The five fields of "addbook.csv", then the age recipient kept beside it.
    ASSERT_EQ(grid->columnCount(), 6);
    const char* titles[] = {"名前", "公開ﾊﾟｽﾜｰﾄﾞ", "電話番号", "ﾒｰﾙｱﾄﾞﾚｽ", "その他", "age 受取人"};
    // The first five columns follow the fields of "addbook.csv", and the sixth holds the age
    // recipient.
    const int widths[] = {194, 64, 94, 143, 156, 150};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), QString::fromUtf8(titles[c]));
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }
    // An empty book still shows one blank row.
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(book->windowTitle(), QString::fromUtf8("アドレス帳"));
    // The edits and the confirm button stay hidden until adding or changing starts.
    EXPECT_TRUE(book->Edit1->isHidden());
    EXPECT_TRUE(book->SpeedButton2->isHidden());
    const char* hints[] = {"追加", "変更", "削除", "ヘルプ"};
    QToolButton* buttons[] = {book->SpeedButton1, book->SpeedButton4, book->SpeedButton5,
                              book->SpeedButton3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->toolTip(), QString::fromUtf8(hints[i]));
}

TEST_F(AddressBookWindowTest, AddedEntriesGoInByteOrderAndTheFileIsWrittenAtClose) {
    Start({});
    Add({QString::fromUtf8("山田"), "Zy8xWv7u", "045-987-6543", "taro@example.jp", ""});
    // "佐" (0x8DB2) sorts before "山" (0x8E52) in CP932.
    Add({QString::fromUtf8("佐藤"), "Ab3dEf9h", "", "hanako@example.jp", QString::fromUtf8("大阪")});
    Add({QString::fromUtf8("渡辺"), "Mn5pQr2s"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"佐藤", "山田", "渡辺"}));
    EXPECT_TRUE(seam.messages.empty());
    // Nothing is written before the window closes.
    EXPECT_EQ(ReadIfExists(BookPath()), "<missing>");
    // Closing writes the entries in sorted order as five comma-separated fields, keeping empty
    // ones, so a missing note still leaves a trailing comma.
    book->close();
    EXPECT_EQ(ReadFile(BookPath()),
              Cp932Lines({"佐藤,Ab3dEf9h,,hanako@example.jp,大阪",
                          "山田,Zy8xWv7u,045-987-6543,taro@example.jp,",
                          "渡辺,Mn5pQr2s,,,"}));
}

TEST_F(AddressBookWindowTest, ChangingANameSortsTheEntryAgain) {
    Start({"A,1", "B,2", "C,3"});
    ChangeRow(1, {"D", "2"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D"}));
    // The selection follows the renamed entry to its new place: "D" moves from row 1 to row 2.
    EXPECT_EQ(book->StringGrid1->currentRow(), 2);
    book->close();
    EXPECT_EQ(ReadFile(BookPath()), Cp932Lines({"A,1,,,", "C,3,,,", "D,2,,,"}));
}

TEST_F(AddressBookWindowTest, DeleteAsksFirstAndKeepsTheLastEntry) {
    Start({"A,1", "B,2", "C,3"});
    const PromptMessage question =
        Box("'B'を削除してもよろしいですか？", "確認", PromptIcon::Question, PromptButtons::OkCancel);

    book->StringGrid1->selectRow(1);
    // Cancel to the confirmation leaves all three entries; both attempts ask the same question,
    // quoting the selected name.
    seam.answers.push_back(PromptAnswer::Cancel);
    Click(book->SpeedButton5);
    EXPECT_EQ(seam.messages, std::vector<PromptMessage>{question});
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));

    seam.ClearRecord();
    book->StringGrid1->selectRow(1);
    seam.answers.push_back(PromptAnswer::Ok);
    Click(book->SpeedButton5);
    EXPECT_EQ(seam.messages, std::vector<PromptMessage>{question});
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));

    Click(book->SpeedButton5);  // deletes "A" or "C", whichever is selected
    EXPECT_EQ(book->Book().Size(), 1u);
    seam.ClearRecord();
    Click(book->SpeedButton5);  // one entry: nothing is asked, nothing goes
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(book->Book().Size(), 1u);
}

TEST_F(AddressBookWindowTest, CommitWithAllFieldsEmptyChangesNothing) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
    } cases[] = {{"empty book", {}}, {"book with entries", {"A,1", "B,2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over, with the forms dropped, the program state reset and a fresh data
        // folder named through XDG_DATA_HOME, so the second case never sees the first case's file.
        forms.reset();
        ResetProgramState();
        TempDir fresh;
        setenv("XDG_DATA_HOME", fresh.path().c_str(), 1);
        Start(c.lines);
        const int rows = book->StringGrid1->rowCount();
        Click(book->SpeedButton1);
        // In an empty book the one blank row is reused, so the count stays 1; otherwise a row is
        // added.
        EXPECT_EQ(book->StringGrid1->rowCount(), c.lines.empty() ? 1 : rows + 1);
        Click(book->SpeedButton2);
        // Committing with every field empty removes the new row and records no change in the book.
        EXPECT_EQ(book->StringGrid1->rowCount(), rows);
        EXPECT_FALSE(book->Book().Changed());
        book->close();
        // With no change, an empty book leaves no file behind, and a book with entries keeps its
        // bytes exactly.
        EXPECT_EQ(ReadIfExists(BookPath()),
                  c.lines.empty() ? std::string("<missing>") : Cp932Lines(c.lines));
        forms.reset();
    }
}

TEST_F(AddressBookWindowTest, ClosingWithoutAChangeLeavesTheFileAsItWas) {
    // A six-part line and a two-part line: a rewrite would change both.
    Start({"A,1,2,3,4,5", "B,2"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    // The fifth part is read as the note; "5" in the sixth part is not one of the five written
    // fields.
    EXPECT_EQ(book->GridEntries()[0].other, "4");
    book->close();
    EXPECT_EQ(ReadFile(BookPath()), Cp932Lines({"A,1,2,3,4,5", "B,2"}));
    // After one change every close writes the file.
    forms->Orvekan->BitBtn5Click();
    Add({"C", "3"});
    book->close();
    // After the add, every line is rewritten with exactly five fields: the extra part of "A" is
    // dropped, and "B" is padded with empty fields.
    EXPECT_EQ(ReadFile(BookPath()), Cp932Lines({"A,1,2,3,4", "B,2,,,", "C,3,,,"}));
}

TEST_F(AddressBookWindowTest, CommaInAFieldIsRefusedWithAMessageAndTheEditStaysOpen) {
    Start({"A,1"});
    Click(book->SpeedButton1);
    Type({"Yamada, Taro", "Zy8xWv7u"});
    Click(book->SpeedButton2);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0], Box("名前に「,」は使えません。", "エラー", PromptIcon::Exclamation));
    // A refused commit keeps the edit open with what was typed, and adds nothing to the book.
    EXPECT_TRUE(book->Editing());
    EXPECT_FALSE(book->Edit1->isHidden());
    EXPECT_EQ(book->Book().Size(), 1u);
    // Without the comma the same entry goes in; Enter commits like the button.
    TypeInto(book->Edit1, "Yamada Taro");
    QTest::keyClick(book->Edit1, Qt::Key_Return);
    EXPECT_FALSE(book->Editing());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "Yamada Taro"}));
}

TEST_F(AddressBookWindowTest, FieldsRefuseTypingPastTheirByteLimits) {
    Start({});
    Click(book->SpeedButton1);
    // 16 double-byte characters are 32 bytes: the name field takes 15 of them (30 bytes).
    TypeInto(book->Edit1, QString::fromUtf8("あいうえおかきくけこさしすせそたち"));
    EXPECT_EQ(book->Edit1->text(), QString::fromUtf8("あいうえおかきくけこさしすせそ"));
    TypeInto(book->Edit2, "123456789");
    // The public password field stops at 8 bytes, and the telephone field stops at 15.
    EXPECT_EQ(book->Edit2->text(), "12345678");
    TypeInto(book->Edit3, "0123456789012345");
    EXPECT_EQ(book->Edit3->text(), "012345678901234");
}

TEST_F(AddressBookWindowTest, AThousandEntriesAreTheLimit) {
    std::vector<std::string> lines;
    // The names N1000 to N1999 all have four digits, so they stay in the order written.
    for (int i = 0; i < 1000; ++i) lines.push_back("N" + std::to_string(1000 + i) + ",x");
    Start(lines);
    Click(book->SpeedButton1);
    ASSERT_EQ(seam.messages.size(), 1u);
    // At 1000 entries, pressing add shows this message and never starts an edit.
    EXPECT_EQ(seam.messages[0], Box("アドレス帳は最大１０００件までです。", "エラー",
                                    PromptIcon::Question));
    EXPECT_FALSE(book->Editing());
}

TEST_F(AddressBookWindowTest, DoubleClickPicksOnlyWhenTheCallerAskedForIt) {
    Start({"佐藤 花子,Ab3dEf9h,03-1234-5678,hanako@example.jp,", "山田 太郎,Zy8xWv7u,,taro@example.jp,"});
    // Opened from the launcher: a double-click does nothing.
    DoubleClickRow(1);
    EXPECT_TRUE(State().addressBook.pickedName.empty());
    EXPECT_TRUE(book->isVisible());

    // Opened by a screen that picks a recipient.
    State().addressBook.addressBookPicks = 1;
    DoubleClickRow(1);
    EXPECT_EQ(State().addressBook.pickedName, "山田 太郎");
    EXPECT_EQ(State().addressBook.pickedPublicPassword, "Zy8xWv7u");
    EXPECT_EQ(State().addressBook.pickedMailAddress, "taro@example.jp");
    EXPECT_FALSE(book->isVisible());
}

TEST_F(AddressBookWindowTest, AFileNotReadWholeIsNeverReplacedByThePartThatWasRead) {
    std::vector<std::string> lines;
    // With 1001 lines the book loads only 1000, so it counts as not read whole.
    for (int i = 0; i < 1001; ++i) lines.push_back("N" + std::to_string(1000 + i) + ",x");
    Start(lines);
    ASSERT_EQ(book->Book().Size(), 1000u);
    book->StringGrid1->selectRow(0);
    // The delete marks the book changed, yet the close refuses to write and says why, and the file
    // keeps all 1001 lines.
    Click(book->SpeedButton5);  // a change: the book must be written at close
    seam.ClearRecord();
    book->close();
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0],
              Box("アドレス帳を保存できませんでした。\r\n"
                  "アドレス帳のファイルを全部は読み込めなかったため、上書きしません。",
                  "エラー", PromptIcon::Exclamation));
    EXPECT_EQ(ReadFile(BookPath()), Cp932Lines(lines));
}

TEST_F(AddressBookWindowTest, ClosingTheLauncherKeepsTheChangesOfAnOpenBook) {
    Start({});
    Add({"A", "1"});
    // Closing the launcher while the book is still open writes the added entry all the same.
    forms->Orvekan->close();
    EXPECT_EQ(ReadFile(BookPath()), Cp932Lines({"A,1,,,"}));
}

}  // namespace
}  // namespace orvekan::testing
