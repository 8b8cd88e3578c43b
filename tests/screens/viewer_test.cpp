// The encrypted-file viewer: the rows read from the headers, the recipient filter, refreshes
// that leave no stale rows, reading in the background with unchanged files remembered, sorting
// by the column titles, and the double click that hands a container on.
#include <fcntl.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QThread>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "engine/age_pipelines.h"
#include "engine/pipelines.h"
#include "screens/orvek_view.h"
#include "screens/orvek2.h"
#include "screens/orvekan_main.h"
#include "screens/viewer_age_rows.h"
#include "screens/viewer_model.h"
#include "screens/viewer_rows.h"
#include "store/age_identity_store.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Exercises the encrypted-file viewer window and what lies behind it: the row model, the batched
// background listing and the age-file helpers. ViewerTest starts the program normally, takes the
// viewer form and writes one plain document into a temporary folder; the tests encrypt that
// document into containers with the engine. Show points the viewer at that folder with a filter
// list and waits for the listing. Column and Select also wait for the background listing before
// they touch the model, so assertions read the grid only after the rows have arrived. The plain
// TEST cases check sort keys, the size text and age-start detection without any window.
class ViewerTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        viewer = forms->OrvekView.get();
        // Written after the normal start so that every test can encrypt the same document.
        WriteFile(folder / "plain.doc", "the plain text of a document");
    }

    // Encrypts plain.doc into `binary` and/or `text` (names in the folder) for `to`.
    void Encrypt(const std::string& binary, const std::string& text, const std::string& title,
                 const std::string& to) {
        // An empty name leaves that output path empty, so the engine writes only the other form.
        // The sender and recipient names are fixed so that the header columns can be compared with
        // literals.
        PipelineContext context{ProgramDir(), {}};
        ASSERT_EQ(EncryptFile(context, {.inputPath = folder / "plain.doc",
                                        .binaryPath = binary.empty() ? "" : folder / binary,
                                        .textPath = text.empty() ? "" : folder / text,
                                        .title = title,
                                        .fromName = "差出人",
                                        .toName = "宛先の人",
                                        .toPublicPassword = to}),
                  EncryptStatus::kOk);
    }

    // The grid's column as shown, once the listing under way is in.
    std::vector<std::string> Column(int column) {
        // The listing runs in the background; reading the model right after a refresh could see
        // old or partial rows.
        WaitForListing();
        std::vector<std::string> values;
        const QAbstractItemModel* model = viewer->StringGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            values.push_back(model->index(r, column).data().toString().toStdString());
        }
        return values;
    }

    void WaitForListing() { testing::WaitForListing(*viewer); }

    void Show(const char* filters) {
        // The folder is set before the filters and the activation, and the wait lets the first
        // listing finish before the caller reads anything.
        viewer->SetDirectory(folder.path());
        viewer->ShowWithFilters(filters);
        viewer->FormActivate();
        WaitForListing();
    }

    std::string SelectedName() const {
        const QModelIndex current = viewer->StringGrid1->currentIndex();
        // Maps the grid's current row through the model to its file name; with no current index
        // the name is empty.
        return current.isValid() ? viewer->Rows->Row(current.row()).fileName : "";
    }

    void Select(const std::string& name) {
        WaitForListing();
        // A file that is not listed fails the test here instead of selecting some other row.
        const int row = viewer->Rows->FindFile(name);
        ASSERT_GE(row, 0) << name;
        viewer->StringGrid1->setCurrentIndex(viewer->Rows->index(row, 0));
    }

    TempDir folder;
    TOrvekView* viewer = nullptr;
};

TEST_F(ViewerTest, ListsEveryReadableContainerWithItsHeaderValues) {
    Encrypt("b.cry", "a.txt", "見積書", "Ab3dEf9h");
    WriteFile(folder / "c.cry", "not a container at all, only text");
    // An armour whose frame does not open the file is not one.
    WriteFile(folder / "d.txt", std::string(300, 'x') + testing::ReadFile(folder / "a.txt"));
    Show(TOrvekan::kViewerFilter);  // all files first
    EXPECT_EQ(viewer->FilterComboBox1->currentData().toString(), "*.*");
    // Only a.txt and b.cry become rows: plain.doc, the fake c.cry and the shifted armour d.txt are
    // left out. Names come in ascending order.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a.txt", "b.cry"}));
    // The last two of the seven columns are only checked for being filled, since their values
    // depend on when the file was encrypted.
    ASSERT_EQ(viewer->StringGrid1->model()->columnCount(), 7);
    EXPECT_EQ(viewer->StringGrid1->model()->headerData(1, Qt::Horizontal).toString().toStdString(),
              "元のファイル名");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"plain.doc", "plain.doc"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"見積書", "見積書"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"差出人", "差出人"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"宛先の人", "宛先の人"}));
    EXPECT_FALSE(Column(5)[0].empty());
    EXPECT_FALSE(Column(6)[0].empty());
}

TEST_F(ViewerTest, TheRecipientFilterKeepsOnlyThatRecipientsContainers) {
    Encrypt("to-a1.cry", "", "一", "Ab3dEf9h");
    Encrypt("to-b.cry", "", "二", "Zy8xWv7u");
    Encrypt("to-a2.cry", "", "三", "Ab3dEf9h");
    // Set before showing, the recipient filter keeps only containers addressed to that public
    // password, two of the three here.
    State().viewer.viewerRecipientFilter = "Ab3dEf9h";
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"to-a1.cry", "to-a2.cry"}));
    // Closing the viewer lets it show every container again.
    viewer->close();
    EXPECT_EQ(State().viewer.viewerRecipientFilter, "*");
    // The filter was reset to "*" by the close, so this listing finds all three containers.
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    EXPECT_EQ(Column(0).size(), 3u);
}

TEST_F(ViewerTest, ASmallerRefreshOrAnotherFolderLeavesNoStaleRows) {
    Encrypt("x1.cry", "", "", "Ab3dEf9h");
    Encrypt("x2.cry", "", "", "Ab3dEf9h");
    Encrypt("x3.cry", "", "", "Ab3dEf9h");
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    ASSERT_EQ(Column(0).size(), 3u);
    std::remove((folder / "x2.cry").c_str());
    // SpeedButton1Click lists the folder again; each listing drops the rows of files removed
    // since, down to an empty grid.
    viewer->SpeedButton1Click();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"x1.cry", "x3.cry"}));
    std::remove((folder / "x1.cry").c_str());
    std::remove((folder / "x3.cry").c_str());
    viewer->SpeedButton1Click();
    EXPECT_TRUE(Column(0).empty());

    Encrypt("y.cry", "", "", "Ab3dEf9h");
    viewer->SpeedButton1Click();
    ASSERT_EQ(Column(0).size(), 1u);
    // Another folder shows its own containers at once, without the display button.
    TempDir other;
    viewer->SetDirectory(other.path());
    EXPECT_TRUE(Column(0).empty());
    std::filesystem::copy_file(folder / "y.cry", other / "z.cry");
    // Switching to the first folder and back makes the viewer list other again, and now it finds
    // the copied z.cry.
    viewer->SetDirectory(folder.path());
    viewer->SetDirectory(other.path());
    EXPECT_EQ(Column(0), std::vector<std::string>{"z.cry"});
}

TEST_F(ViewerTest, RowsOfAFolderLeftWhileItWasReadAreDropped) {
    Encrypt("one.cry", "", "", "Ab3dEf9h");
    TempDir many;
    // Three hundred copies make a listing long enough to still be under way when the folder
    // changes.
    for (int i = 0; i < 300; ++i) {
        std::filesystem::copy_file(folder / "one.cry", many / ("m" + std::to_string(i) + ".cry"));
    }
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    // The big folder's rows are waiting to be shown (the window took no events meanwhile) when
    // another folder is chosen: none of them may show.
    viewer->SetDirectory(many.path());
    // The sleep lets the background reader get rows ready while no events are processed, so any
    // delivery of them can only come after the switch.
    QThread::msleep(1000);
    viewer->SetDirectory(folder.path());
    // Rows from the abandoned folder must not show when the pending events are finally handled.
    EXPECT_EQ(Column(0), std::vector<std::string>{"one.cry"});
    // Left alone, the big folder fills in completely.
    viewer->SetDirectory(many.path());
    EXPECT_EQ(Column(0).size(), 300u);
}

TEST_F(ViewerTest, UnchangedFilesAreNotReadAgainAndTheSelectionStays) {
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    Encrypt("a.cry", "", "最初", "Ab3dEf9h");
    Encrypt("b.cry", "", "次回", "Ab3dEf9h");
    Encrypt("c.cry", "", "次回", "Ab3dEf9h");
    viewer->SpeedButton1Click();
    EXPECT_EQ(Column(0).size(), 3u);
    // HeadersRead counts the headers read by the last listing; all three files are new here.
    EXPECT_EQ(viewer->HeadersRead(), 3u);
    Select("b.cry");

    // Same size and time: the remembered values stand, although the bytes changed.
    struct stat before {};
    ASSERT_EQ(::stat((folder / "a.cry").c_str(), &before), 0);
    // The two titles encode to the same length, so the containers are the same size and the
    // overwrite leaves a.cry's size as it was.
    ASSERT_EQ(std::filesystem::file_size(folder / "a.cry"), std::filesystem::file_size(folder / "b.cry"));
    std::filesystem::copy_file(folder / "b.cry", folder / "a.cry",
                               std::filesystem::copy_options::overwrite_existing);
    // Putting back a.cry's old access and modification times makes it look unchanged by size and
    // time, which is what the viewer matches remembered files by.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "a.cry").c_str(), times, 0), 0);
    // A new file before the selected one moves it down a row; it stays selected.
    std::filesystem::copy_file(folder / "c.cry", folder / "a2.cry");
    viewer->FormActivate();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a.cry", "a2.cry", "b.cry", "c.cry"}));
    // Only the new a2.cry is read; a.cry keeps its remembered title although its bytes now hold
    // b.cry's.
    EXPECT_EQ(viewer->HeadersRead(), 1u);
    EXPECT_EQ(Column(2)[0], "最初");
    EXPECT_EQ(SelectedName(), "b.cry");

    // Another time: read again.
    const struct timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "a.cry").c_str(), later, 0), 0);
    viewer->SpeedButton1Click();
    EXPECT_EQ(Column(2)[0], "次回");
    EXPECT_EQ(viewer->HeadersRead(), 1u);
    EXPECT_EQ(SelectedName(), "b.cry");
}

TEST_F(ViewerTest, TheColumnTitlesSortTheRowsAndTheSelectionFollows) {
    Encrypt("1.cry", "", "請求書", "Ab3dEf9h");
    Encrypt("2.cry", "", "Agenda", "Ab3dEf9h");
    Encrypt("3.cry", "", "memo", "Ab3dEf9h");
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    Select("3.cry");
    QHeaderView* titles = viewer->StringGrid1->horizontalHeader();
    // Setting the sort indicator on the header sorts the model itself; ascending by title puts the
    // Latin titles before the kanji one.
    titles->setSortIndicator(2, Qt::AscendingOrder);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Agenda", "memo", "請求書"}));
    titles->setSortIndicator(2, Qt::DescendingOrder);
    // Descending reverses the order, and the selected 3.cry stays current wherever it moves.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1.cry", "3.cry", "2.cry"}));
    EXPECT_EQ(SelectedName(), "3.cry");
    // A refresh keeps the order chosen.
    Encrypt("4.cry", "", "Zeit", "Ab3dEf9h");
    viewer->SpeedButton1Click();
    // The new row takes its place in the descending order, and Zeit lands above memo. Title order
    // is therefore not a plain byte comparison, under which uppercase Z sorts below lowercase m.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"請求書", "Zeit", "memo", "Agenda"}));
    EXPECT_EQ(SelectedName(), "3.cry");
}
TEST_F(ViewerTest, ADoubleClickHandsTheContainerToThePickerOrOpensItForDecryption) {
    Encrypt("pick.cry", "", "", "Kq3tZ0aw");  // to ourselves
    // Pick mode: handed to the opener through `StartupFile`, and the viewer hides.
    State().viewer.viewerPickMode = 1;
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    bool picked = false;
    // The connection is dropped right after the click, so the lambda's reference to the local flag
    // is never used after the flag is gone.
    auto connection = QObject::connect(viewer, &TOrvekView::FilePicked, [&] { picked = true; });
    Select("pick.cry");
    viewer->StringGrid1DblClick();
    QObject::disconnect(connection);
    EXPECT_TRUE(picked);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(State().startup.startupFile, folder / "pick.cry");
    // Cleared so that the next part can show that a double click in normal mode leaves startupFile
    // empty.
    State().startup.startupFile.clear();

    // Otherwise the container opens on the decryption screen, and the viewer stays.
    State().viewer.viewerPickMode = 0;
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    Select("pick.cry");
    viewer->StringGrid1DblClick();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(forms->Orvek2->isVisible());
    EXPECT_EQ(forms->Orvek2->Edit1->text().toStdString(), folder / "pick.cry");
    EXPECT_TRUE(State().startup.startupFile.empty());

    // No row selected: nothing is handed over.
    State().viewer.viewerPickMode = 1;
    Show("暗号化ﾌｧｲﾙ２ (*.txt)|*.txt");
    // The .txt filter lists no rows, so there is no current index and the double click hands
    // nothing on, even in pick mode.
    viewer->StringGrid1DblClick();
    EXPECT_TRUE(State().startup.startupFile.empty());
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(ViewerTest, SeveralReadersHandTheRowsOnInTheOrderOfTheNames) {
    Encrypt("one.cry", "", "", "Ab3dEf9h");
    WriteFile(folder / "plain.cry", "not a container");
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) {
        // Every seventh name from index 3 gets .bad and a copy of the fake file: 100 of the 700
        // names, none of which may become a row.
        const std::string name = "c" + std::to_string(1000 + i) + (i % 7 == 3 ? ".bad" : ".cry");
        std::filesystem::copy_file(folder / (i % 7 == 3 ? "plain.cry" : "one.cry"), folder / name);
        names.push_back(name);
    }
    names.push_back("gone.cry");  // listed, then removed before it was read
    // The request starts with no remembered files and no cancel flag; the 4 lets several readers
    // work at once.
    ViewerListingRequest request{folder.path(), names, "*", nullptr, nullptr, 4};
    std::vector<std::string> rows;
    size_t batches = 0;
    // Batches of at most 50 rows have to arrive in name order even though several readers work at
    // once.
    const ViewerListing listing = ListContainersInBatches(request, 50, [&](std::vector<ViewerRow>&& batch) {
        ++batches;
        EXPECT_LE(batch.size(), 50u);
        for (const ViewerRow& r : batch) rows.push_back(r.fileName);
    });
    EXPECT_TRUE(listing.complete);
    std::vector<std::string> expected;
    for (const std::string& n : names) {
        if (n.ends_with(".cry") && n != "gone.cry") expected.push_back(n);
    }
    EXPECT_EQ(rows, expected);
    // The 600 expected rows in batches of 50 give (600 + 49) / 50 = 12 calls.
    EXPECT_EQ(batches, (expected.size() + 49) / 50);
    // Every listed name that still exists has its header read, so 700; gone.cry is not counted.
    EXPECT_EQ(listing.headersRead, 700u);
    EXPECT_EQ(listing.memory.files.size(), 700u);  // the files that are not containers too

    // Looked at again with what was found: nothing is read, and a cancelled look is incomplete.
    request.previous = &listing.memory;
    // With the earlier memory every file matches, so no header is read again.
    EXPECT_EQ(ListContainersInBatches(request, 50, [](std::vector<ViewerRow>&&) {}).headersRead, 0u);
    // A flag already set before the call stops the listing before any batch is delivered, and the
    // result is marked incomplete.
    std::atomic<bool> cancelled{true};
    request.cancelled = &cancelled;
    size_t delivered = 0;
    EXPECT_FALSE(ListContainersInBatches(request, 50, [&](std::vector<ViewerRow>&&) { ++delivered; }).complete);
    EXPECT_EQ(delivered, 0u);
}

// The key packs year, month, day, hour, minute and second as decimal digits, so 9:05:03 gives
// 20261213090503 and sorts below 10:00:00 although its text sorts above. A missing time counts as
// midnight; an empty date or month 13 gives -1.
TEST(ViewerRowsTest, CreationDatesSortByTheirTimeNotTheirText) {
    const struct {
        const char* date;
        const char* time;
        int64_t key;
    } cases[] = {
        {"2026/12/13", "9:05:03", 20261213090503},
        {"2026/12/13", "10:00:00", 20261213100000},  // after 9:05 although "1" < "9"
        {"2026/1/5", "0:00:00", 20260105000000},
        {"98/03/05", "12:00", 19980305120000},  // two-digit years from 1980
        {"05/03/05", "", 20050305000000},
        {"", "9:00:00", -1},
        {"2026/13/01", "9:00:00", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        EXPECT_EQ(CreatedSortKey(c.date, c.time), c.key);
    }
}

TEST(ViewerRowsTest, TheModelSortsDatesAndTimesAsTimesAndTiesKeepTheListing) {
    ViewerModel model;
    auto row = [](const char* name, const char* from, const char* date, const char* time) {
        // Fields in order: file name, original name, title, sender, recipient, date and time; only
        // the name, sender, date and time are set.
        return ViewerRow{name, "", "", from, "", date, time};
    };
    model.Replace({row("a", "b", "2026/12/13", "10:00:00"), row("b", "B", "2026/12/13", "9:00:00"),
                   row("c", "a", "2025/12/31", "23:59:59"), row("d", "b", "2026/2/1", "0:00:00")});
    auto names = [&] {
        std::string order;
        for (int r = 0; r < model.rowCount(); ++r) order += model.Row(r).fileName;
        return order;
    };
    // Dates sort by the calendar: 2025/12/31, 2026/2/1, 2026/12/13 at 9:00, then at 10:00, giving
    // cdba. The time column alone orders by time of day: 0:00, 9:00, 10:00, 23:59 gives dbac.
    // Column -1 restores the listing order.
    const struct {
        int column;
        Qt::SortOrder order;
        const char* names;
    } cases[] = {
        {ViewerModel::kDateColumn, Qt::AscendingOrder, "cdba"},
        {ViewerModel::kDateColumn, Qt::DescendingOrder, "abdc"},
        {ViewerModel::kTimeColumn, Qt::AscendingOrder, "dbac"},
        {3, Qt::AscendingOrder, "cabd"},   // "B" and "b" tie without regard to case
        {3, Qt::DescendingOrder, "abdc"},  // ties keep the listing either way
        {-1, Qt::AscendingOrder, "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        model.sort(c.column, c.order);
        EXPECT_EQ(names(), c.names);
    }
}

// Age files are listed with what can be told without a key; under a recipient filter only those
// addressed to the person remain; a new identity makes the files read again.
TEST_F(ViewerTest, AgeFilesShowTheirSizeRecipientsAndWhetherTheyAreForThePerson) {
    const AgeIdentity other = AgeIdentity::Generate();
    const AgeIdentity own = AgeIdentity::Generate();
    // A request with no recipients falls back to a passphrase with work factor 10.
    auto encryptAge = [&](const std::string& name, std::vector<AgeRecipient> to, bool armour) {
        AgeEncryptFileRequest request;
        request.inputPath = folder / "plain.doc";
        request.outputPath = folder / name;
        request.encryption.recipients = std::move(to);
        request.encryption.armour = armour;
        if (request.encryption.recipients.empty()) {
            request.encryption.passphrase = "pw";
            request.encryption.workFactor = 10;
        }
        ASSERT_EQ(EncryptAgeFile(PipelineContext{ProgramDir(), {}}, request), AgeStatus::kOk);
    };
    Encrypt("b.cry", "", "見積書", "Ab3dEf9h");
    // A file that only starts like an age header; it does not become a row.
    WriteFile(folder / "broken.age", "age-encryption.org/v1\n-> X25519 short\n");
    encryptAge("mine.doc.age", {own.recipient(), other.recipient()}, false);
    encryptAge("mine.txt", {own.recipient()}, true);  // armour under another extension
    encryptAge("secret.age", {}, false);
    encryptAge("theirs.doc.age", {other.recipient()}, false);
    Show("すべてのﾌｧｲﾙ (*.*)|*.*");
    // Before the identity is imported, the file for both recipients counts them both as others.
    EXPECT_EQ(Column(4)[1], "他の2人");
    // The identity is taken after the first look, as a person would in the settings: the
    // files unchanged since are told anew.
    WriteFile(folder / "key.txt", FormatIdentityFile(own, "2026-12-13T08:00:00Z"));
    std::vector<AgeIdentity> imported;
    ASSERT_EQ(ImportOwnAgeIdentity(ProgramDir(), folder / "key.txt", imported), IdentityStoreStatus::kOk);
    // Refresh after the import has to read the unchanged age files again, since what can be told
    // about them depends on the identities held.
    viewer->Refresh();
    auto size = [&](const char* name) {
        return SizeText(static_cast<int64_t>(std::filesystem::file_size(folder / name)));
    };
    EXPECT_EQ(Column(0), (std::vector<std::string>{"b.cry", "mine.doc.age", "mine.txt",
                                                   "secret.age", "theirs.doc.age"}));
    // The original name is the file name without .age, so the armour under .txt has none.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"plain.doc", "mine.doc", "", "secret", "theirs.doc"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"見積書", "age形式 " + size("mine.doc.age"),
                                                   "age形式 " + size("mine.txt"),
                                                   "age形式 " + size("secret.age"),
                                                   "age形式 " + size("theirs.doc.age")}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"差出人", "", "", "", ""}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"宛先の人", "あなた他1人", "あなた", "パスフレーズ",
                                                   "他の1人"}));
    EXPECT_EQ(Column(5)[1], "");
    EXPECT_EQ(Column(6)[1], "");
    viewer->StringGrid1->sortByColumn(4, Qt::AscendingOrder);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"mine.txt", "mine.doc.age", "secret.age",
                                                   "theirs.doc.age", "b.cry"}));
    viewer->StringGrid1->sortByColumn(5, Qt::DescendingOrder);  // dated rows first
    EXPECT_EQ(Column(0).front(), "b.cry");

    // Under a recipient filter b.cry, addressed to another password, drops out; of the age files
    // only the two addressed to the imported identity remain.
    State().viewer.viewerRecipientFilter = "Zz9yXx8w";
    viewer->Refresh();
    viewer->StringGrid1->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"mine.doc.age", "mine.txt"}));
}

TEST(ViewerAgeRowsTest, SizesAreShortAndAgeStartsAreRecognised) {
    // Below 1024 the size is shown in bytes. Larger sizes are shown in the largest unit with one
    // decimal, as 12345 / 1024 = 12.06 gives "12.1 KB", while 150 KB is shown whole.
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 バイト"}, {1023, "1023 バイト"}, {1024, "1.0 KB"}, {12345, "12.1 KB"},
        {150 * 1024, "150 KB"}, {5 * 1024 * 1024 + 1, "5.0 MB"}, {int64_t{3} << 40, "3.0 TB"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(SizeText(bytes), text) << bytes;
    // A file counts as age when it starts with the text header, or with the armour line after a
    // short run of leading whitespace. Three hundred newlines are too far in, and any other
    // character before the line rules it out.
    const std::pair<std::string, bool> starts[] = {
        {"age-encryption.org/v1\n-> X25519 x\n", true},
        {"\r\n  -----BEGIN AGE ENCRYPTED FILE-----\r\n", true},
        {std::string(300, '\n') + "-----BEGIN AGE ENCRYPTED FILE-----", false},  // too far in
        {"x-----BEGIN AGE ENCRYPTED FILE-----", false},
        {"Cryp", false},
        {"", false}};
    for (const auto& [start, age] : starts) EXPECT_EQ(StartsLikeAgeFile(start), age) << start;
}

TEST_F(ViewerTest, LongNamesAreCutInTheMiddleAndWholeInTheirTooltip) {
    const std::string longName = std::string(60, 'n') + "-1.cry";
    Encrypt(longName, "", "", "Ab3dEf9h");
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    // The grid cuts long names in the middle, while the tooltip role of the name cell keeps the
    // whole name.
    EXPECT_EQ(viewer->StringGrid1->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(viewer->Rows->index(0, 0).data(Qt::ToolTipRole).toString().toStdString(), longName);
}

TEST_F(ViewerTest, TheLauncherOpensItWithAllFilesFirst) {
    // BitBtn4 on the main window opens the viewer in normal mode, not pick mode, with three
    // filters and all files first.
    testing::Click(forms->Orvekan->BitBtn4);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(State().viewer.viewerPickMode, 0);
    ASSERT_EQ(viewer->FilterComboBox1->count(), 3);
    EXPECT_EQ(viewer->FilterComboBox1->itemText(0).toStdString(), "すべてのﾌｧｲﾙ (*.*)");
    EXPECT_EQ(viewer->windowTitle().toStdString(), "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ");
}

}  // namespace
}  // namespace orvekan
