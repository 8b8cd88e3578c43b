/*
 * Checks that the address book keeps its entries sorted by the CP932 bytes of their names, and
 * that Add and Change answer with the index where the entry ended up. Load keeps the file's own
 * order, and Write writes every entry as five fields. Write refuses to run when the load was cut
 * short or an entry cannot be encoded, and a failed write leaves the old file byte for byte.
 * StoreTest supplies the temporary `dir`, and io_faults makes reads or writes fail partway
 * through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/store_messages.h"
#include "store/address_book.h"
#include "store_test_helpers.h"

namespace orvekan::testing {
namespace {

// Field order follows the file's columns as these tests use them: name, public password, phone,
// mail address, other. Only the name and password vary.
AddressEntry Named(const std::string& name, const std::string& password = "PASSWORD") {
    return {name, password, "03-1234-5678", "x@example.jp", ""};
}

// Gives the names in book order, so a single comparison checks the whole order.
std::vector<std::string> Names(const AddressBook& book) {
    std::vector<std::string> names;
    for (const AddressEntry& e : book.Entries()) names.push_back(e.name);
    return names;
}

using Names_ = std::vector<std::string>;

// Nothing creates this file until a test writes it, which is why a fresh Load reports it missing.
class AddressBookTest : public StoreTest {
protected:
    std::string path = dir / "addbook.csv";
};

TEST_F(AddressBookTest, TwoEntriesOnAnEmptyBookAreOrderedByTheirCp932Bytes) {
    AddressBook book;
    // A missing file is not an error: the book stays empty and usable.
    EXPECT_EQ(book.Load(path), kAddressBookMissing);
    EXPECT_FALSE(book.HasEntries());
    // 阿部 (0x88A2..) sorts before 山田 (0x8E52..) in CP932, after it in UTF-8.
    EXPECT_EQ(book.Add(Named("山田")), 0);
    // Add returns the index the entry landed at. 阿部 goes to 0, ahead of the 山田 added first.
    EXPECT_EQ(book.Add(Named("阿部")), 0);
    EXPECT_EQ(Names(book), (Names_{"阿部", "山田"}));
    ASSERT_EQ(book.Write(path), kAddressBookOk);
    EXPECT_EQ(ReadFile(path),
              Cp932Lines({"阿部,PASSWORD,03-1234-5678,x@example.jp,",
                          "山田,PASSWORD,03-1234-5678,x@example.jp,"}));
}

// ｱ has to sort after "B" (0x42), so it lands at index 2 behind A and B, and Write puts it on the
// file's last line.
TEST_F(AddressBookTest, ANameAfterEveryOtherGoesLastInTheBookAndTheFile) {
    AddressBook book;
    book.Add(Named("B"));
    book.Add(Named("A"));
    EXPECT_EQ(book.Add(Named("ｱ")), 2);  // half-width katakana 0xB1 is above ASCII
    ASSERT_EQ(book.Write(path), kAddressBookOk);
    EXPECT_EQ(Utf8Lines(ReadFile(path)).back(), "ｱ,PASSWORD,03-1234-5678,x@example.jp,");
}

TEST_F(AddressBookTest, ChangingANameMovesTheEntry) {
    AddressBook book;
    for (const char* n : {"A", "B", "C"}) book.Add(Named(n));
    // The changed entry is taken out and sorted in again. Taking B out of A,B,C and adding D gives
    // A,C,D, so the answer is 2. Then "0" (0x30) sorts before "A" (0x41) and moves to 0.
    EXPECT_EQ(book.Change(1, Named("D")), 2);
    EXPECT_EQ(Names(book), (Names_{"A", "C", "D"}));
    EXPECT_EQ(book.Change(2, Named("0")), 0);
    EXPECT_EQ(Names(book), (Names_{"0", "A", "C"}));
}

TEST_F(AddressBookTest, EqualNamesGoAfterTheExistingOnes) {
    AddressBook book;
    book.Add(Named("A", "first111"));
    book.Add(Named("B", "bbbbbbbb"));
    // The second "A" goes after the existing "A", at index 1, so first111 stays at 0.
    EXPECT_EQ(book.Add(Named("A", "second22")), 1);
    EXPECT_EQ(book.Entries()[0].publicPassword, "first111");
    // A changed entry also goes after the entries whose name equals its new one.
    EXPECT_EQ(book.Change(0, Named("A", "third333")), 1);
    // Change(0) takes first111 out, leaving [A second22, B]. The new "A" goes after second22, at
    // index 1.
    EXPECT_EQ(book.Entries()[0].publicPassword, "second22");
    EXPECT_EQ(book.Entries()[1].publicPassword, "third333");
}

// An empty edit is turned away with kAddressEditEmpty and never marks the book changed. An index
// past the end is refused by both Remove and Change.
TEST_F(AddressBookTest, EmptyEditsAndTheLastEntryLeaveTheBookAsItWas) {
    AddressBook book;
    EXPECT_EQ(book.Add(AddressEntry{}), kAddressEditEmpty);
    EXPECT_FALSE(book.Changed());
    book.Add(Named("A"));
    EXPECT_EQ(book.Add(AddressEntry{}), kAddressEditEmpty);
    EXPECT_EQ(book.Change(0, AddressEntry{}), kAddressEditEmpty);
    EXPECT_FALSE(book.Remove(0));  // the one entry is never deleted
    EXPECT_EQ(Names(book), (Names_{"A"}));
    book.Add(Named("B"));
    EXPECT_TRUE(book.Remove(0));
    EXPECT_EQ(Names(book), (Names_{"B"}));
    EXPECT_FALSE(book.Remove(5));
    EXPECT_EQ(book.Change(5, Named("C")), kAddressNoSuchEntry);
}

// On an empty book, Change at row 0 acts as an add and marks the book changed. A row past the end
// still gives kAddressNoSuchEntry, as the test above shows.
TEST_F(AddressBookTest, ChangeOnAnEmptyBookFillsItsOnlyRow) {
    AddressBook book;
    EXPECT_EQ(book.Change(0, Named("A")), 0);
    EXPECT_EQ(Names(book), (Names_{"A"}));
    EXPECT_TRUE(book.Changed());
}

struct LineCase {
    std::string line;
    AddressEntry entry;
};

// Text after the fifth field ("f") is dropped, missing fields are empty, and both "" and ",,,,"
// give an empty entry.
TEST_F(AddressBookTest, LinesSplitAtTheFirstFourCommas) {
    const LineCase cases[] = {
        {"a,b,c,d,e,f", {"a", "b", "c", "d", "e"}},
        {"a,b", {"a", "b", "", "", ""}},
        {"a,b,c,d,e", {"a", "b", "c", "d", "e"}},
        {"", {}},
        {",,,,", {}},
        {"名前だけ", {"名前だけ", "", "", "", ""}},
        {"ソ,表", {"ソ", "表", "", "", ""}},  // second bytes 0x5C, like "\"
    };
    for (const LineCase& c : cases) {
        // SplitAddressLine takes the CP932 bytes, so each UTF-8 case is converted first. The entry
        // it returns is compared with UTF-8 strings.
        EXPECT_EQ(SplitAddressLine(*Utf8ToCp932(c.line)), c.entry) << c.line;
    }
}

// File order is kept even though 山田 would sort after 阿部. An empty line loads as an entry with an
// empty name. On write, "" becomes ",,,," and "c,d" becomes "c,d,,,".
TEST_F(AddressBookTest, LoadKeepsTheFileOrderAndWriteGivesTheSameBytes) {
    const std::string bytes = Cp932Lines({"山田,AAAAAAAA,,yamada@example.jp,友人",
                                          "阿部,BBBBBBBB,090,abe@example.jp,", "", "c,d"});
    WriteFile(path, bytes);
    AddressBook book;
    ASSERT_EQ(book.Load(path), kAddressBookOk);
    EXPECT_EQ(Names(book), (Names_{"山田", "阿部", "", "c"}));
    EXPECT_EQ(book.Entries()[0].other, "友人");
    EXPECT_FALSE(book.Changed());
    ASSERT_EQ(book.Write(dir / "again.csv"), kAddressBookOk);
    EXPECT_EQ(ReadFile(dir / "again.csv"),
              Cp932Lines({"山田,AAAAAAAA,,yamada@example.jp,友人",
                          "阿部,BBBBBBBB,090,abe@example.jp,", ",,,,", "c,d,,,"}));
}

// An empty file loads as Ok, not Missing, and gives an empty book that still accepts entries.
TEST_F(AddressBookTest, AnEmptyFileIsAnEmptyBook) {
    WriteFile(path, "");
    AddressBook book;
    EXPECT_EQ(book.Load(path), kAddressBookOk);
    EXPECT_FALSE(book.HasEntries());
    EXPECT_EQ(book.Add(Named("A")), 0);
}

// The names run from n1000 to n1999. Changing row 0 to n9999 takes n1000 out, leaving 999 rows,
// and '9' sorts after '1', so the entry lands last at 999. Since no line was dropped, the book
// stays complete and may be written.
TEST_F(AddressBookTest, HoldsAtMostAThousandEntries) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back("n" + std::to_string(1000 + i) + ",PPPPPPPP");
    WriteFile(path, Cp932Lines(lines));
    AddressBook book;
    ASSERT_EQ(book.Load(path), kAddressBookOk);
    EXPECT_EQ(book.Size(), 1000u);
    EXPECT_TRUE(book.Full());
    EXPECT_EQ(book.Add(Named("zzz")), kAddressBookFull);
    EXPECT_EQ(book.Size(), 1000u);
    // A change is no add: it still works on a full book.
    EXPECT_EQ(book.Change(0, Named("n9999")), 999);
    EXPECT_TRUE(book.Complete());
    EXPECT_EQ(book.Write(path), kAddressBookOk);
}

// Of 1001 lines only 1000 are kept, so the book is incomplete. Write refuses with cause
// kIncomplete, and the file keeps all 1001 lines.
TEST_F(AddressBookTest, AFileWithMoreLinesIsNeverCutDownByAWrite) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1001; ++i) lines.push_back("n" + std::to_string(i));
    const std::string bytes = Cp932Lines(lines);
    WriteFile(path, bytes);
    AddressBook book;
    ASSERT_EQ(book.Load(path), kAddressBookOk);
    EXPECT_EQ(book.Size(), 1000u);
    EXPECT_FALSE(book.Complete());
    book.Change(0, Named("x"));
    AddressBookWriteError error;
    EXPECT_EQ(book.Write(path, &error), kAddressBookIncomplete);
    EXPECT_EQ(error.cause, AddressBookWriteError::Cause::kIncomplete);
    EXPECT_EQ(AddressBookWriteText(error), "アドレス帳のファイルを全部は読み込めなかったため、上書きしません。");
    EXPECT_EQ(ReadFile(path), bytes);
}

// The 100000-byte name is cut to kMaxAddressLine bytes and reading goes on with the next line, so
// the second entry still loads whole.
TEST_F(AddressBookTest, LongLinesAreReadSafely) {
    const std::string bytes = std::string(100000, 'x') + ",PW\r\nshort,PW2\r\n";
    WriteFile(path, bytes);
    AddressBook book;
    ASSERT_EQ(book.Load(path), kAddressBookOk);
    ASSERT_EQ(book.Size(), 2u);
    EXPECT_EQ(book.Entries()[0].name, std::string(AddressBook::kMaxAddressLine, 'x'));
    EXPECT_EQ(book.Entries()[1].publicPassword, "PW2");
    EXPECT_FALSE(book.Complete());  // the cut line must not replace the file's own
    EXPECT_EQ(book.Write(path), kAddressBookIncomplete);
    EXPECT_EQ(ReadFile(path), bytes);
}

// The fault is set just before Load and reset right after, so only the load fails. Its partial
// book must still refuse to write over the file.
TEST_F(AddressBookTest, ReadErrorIsReportedAndBlocksTheWrite) {
    std::vector<std::string> lines(100, "name,PPPPPPPP,,,");
    const std::string bytes = Cp932Lines(lines);
    WriteFile(path, bytes);
    AddressBook book;
    io_faults::FailReadsAfter(500);
    EXPECT_EQ(book.Load(path), kAddressBookReadFailed);
    io_faults::Reset();
    EXPECT_EQ(book.Write(path), kAddressBookIncomplete);
    EXPECT_EQ(ReadFile(path), bytes);
}

// Each entry gets a problem whose text is the message shown, and Add refuses it with
// kAddressEntryInvalid, so the book stays empty. Byte limits are counted in CP932: sixteen kanji
// make 32 bytes, over the 30 allowed, while fifteen make exactly 30 and pass. "123456789" is 9
// bytes against a limit of 8.
TEST_F(AddressBookTest, EntriesThatWouldNotLoadBackAreRefused) {
    AddressBook book;
    struct Bad {
        AddressEntry entry;
        const char* message;
    };
    const Bad bad[] = {
        {{"山田,太郎", "", "", "", ""}, "名前に「,」は使えません。"},
        {{"a", "", "", "a@b,c", ""}, "ﾒｰﾙｱﾄﾞﾚｽに「,」は使えません。"},
        {{"a", "", "", "", "x\r\ny"}, "その他に改行は使えません。"},
        {{"a😀", "", "", "", ""}, "名前に保存できない文字が含まれています。"},
        {{"a", "123456789", "", "", ""}, "公開ﾊﾟｽﾜｰﾄﾞは8バイトまでです。"},
        {{"一二三四五六七八九十一二三四五六", "", "", "", ""}, "名前は30バイトまでです。"},
    };
    for (const Bad& b : bad) {
        const auto problem = CheckAddressEntry(b.entry);
        ASSERT_TRUE(problem) << b.message;
        EXPECT_EQ(AddressEntryProblemText(*problem), b.message);
        EXPECT_EQ(book.Add(b.entry), kAddressEntryInvalid);
    }
    EXPECT_FALSE(book.HasEntries());
    EXPECT_EQ(CheckAddressEntry({"一二三四五六七八九十一二三四五", "ABCDEFGH",
                                 "012345678901234", "", ""}),
              std::nullopt);
}

// The lone lead byte loads as U+FFFD. Write refuses that entry with cause kEntry, quotes the name
// in its message and creates no output file.
TEST_F(AddressBookTest, WriteRefusesADamagedNameInsteadOfAlteringIt) {
    WriteFile(path, "ok,PW\r\nA\x81,PW\r\n");  // 0x81 alone is not CP932
    AddressBook book;
    ASSERT_EQ(book.Load(path), kAddressBookOk);
    EXPECT_EQ(book.Entries()[1].name, "A\xEF\xBF\xBD");
    AddressBookWriteError error;
    EXPECT_EQ(book.Write(dir / "out.csv", &error), kAddressBookCannotOpen);
    EXPECT_EQ(error.cause, AddressBookWriteError::Cause::kEntry);
    EXPECT_EQ(AddressBookWriteText(error), "'A\xEF\xBF\xBD': 名前に保存できない文字が含まれています。");
    EXPECT_FALSE(FileExists(dir / "out.csv"));
}

// The fault this guards against: a write cut short used to leave a truncated address book.
TEST_F(AddressBookTest, FailedWriteLeavesTheOldFileExactlyAsItWas) {
    const std::string bytes = Cp932Lines({"old,OOOOOOOO,,,"});
    WriteFile(path, bytes);
    AddressBook book;
    ASSERT_EQ(book.Load(path), kAddressBookOk);
    for (int i = 0; i < 50; ++i) book.Add(Named("new" + std::to_string(i)));
    // Writes fail at a different point for each budget. Each time the old bytes must remain, and
    // no staged file may be left behind. After the reset a write succeeds, giving 1 old plus 50
    // new lines, 51 in all.
    for (int64_t budget : {0, 1, 100, 1000}) {
        io_faults::FailWritesAfter(budget);
        EXPECT_EQ(book.Write(path), kAddressBookCannotOpen) << budget;
        io_faults::Reset();
        EXPECT_EQ(ReadFile(path), bytes) << budget;
        EXPECT_TRUE(StagedFilesIn(dir.path()).empty());
    }
    EXPECT_EQ(book.Write(path), kAddressBookOk);
    EXPECT_EQ(Utf8Lines(ReadFile(path)).size(), 51u);
}

// Without a home directory the path is empty: Load reports missing, and Write fails with its own
// message. A given directory is joined directly with addbook.csv.
TEST_F(AddressBookTest, PathNeedsAHomeDirectory) {
    EXPECT_EQ(AddressBookPath(""), "");
    EXPECT_EQ(AddressBookPath("/p/"), "/p/addbook.csv");
    AddressBook book;
    EXPECT_EQ(book.Load(""), kAddressBookMissing);
    book.Add(Named("A"));
    AddressBookWriteError error;
    EXPECT_EQ(book.Write("", &error), kAddressBookCannotOpen);
    EXPECT_EQ(AddressBookWriteText(error), "ホームディレクトリが設定されていません。");
}

// The name appears in single quotes inside the question.
TEST_F(AddressBookTest, DeleteQuestionQuotesTheName) {
    EXPECT_EQ(DeleteQuestion("山田"), "'山田'を削除してもよろしいですか？");
}

}  // namespace
}  // namespace orvekan::testing
