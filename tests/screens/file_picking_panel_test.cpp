// The file-picking panel of the batch selection windows: masks, the sorted selected-files list
// without case-insensitive duplicates, the buttons, drags and desktop drops, unreadable drives.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QToolTip>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "screens/file_picking_panel.h"
#include "screens/batch_selection_window.h"
#include "screens/orvek12.h"
#include "screens/orvek22.h"
#include "screens/selected_files.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

using testing::Click;
using testing::TempDir;
using testing::WriteFile;

// Each step adds one path and checks the reported result: a path equal to an earlier entry when
// only ASCII letters are folded is refused, as is the empty path, so "/DATA/a.TXT" bounces off
// "/data/A.txt" while the two full-width names are both kept.
TEST(SelectedFilesTest, KeepsOneEntryPerPathIgnoringAsciiCaseInCaseBlindOrder) {
    std::vector<std::string> entries;
    const struct {
        const char* path;
        bool added;
    } steps[] = {
        {"/data/b.txt", true},  {"/data/A.txt", true},  {"/DATA/a.TXT", false},
        {"/data/c.txt", true},  {"/data/B.TXT", false}, {"", false},
        // Only ASCII letters fold: full-width letters are other names.
        {"/data/ｂ.txt", true}, {"/data/Ｂ.txt", true},
    };
    for (const auto& s : steps) {
        // Tags any failure with the path of its step, so a wrong result points at the row of the
        // table.
        SCOPED_TRACE(s.path);
        EXPECT_EQ(AddSelectedFile(entries, s.path), s.added);
    }
    // Refused paths never reach the list; the full-width names sort after the ASCII ones and
    // upper-case Ｂ before lower-case ｂ.
    EXPECT_EQ(entries, (std::vector<std::string>{"/data/A.txt", "/data/b.txt", "/data/c.txt",
                                                 "/data/Ｂ.txt", "/data/ｂ.txt"}));
}

// Bulk adding must give the same list as repeated single adds, and must count only new entries.
TEST(SelectedFilesTest, ManyAddedAtOnceKeepTheSameRulesAsOneByOne) {
    std::vector<std::string> entries = {"/data/b.txt"};
    const std::vector<std::string> paths = {"/data/c.txt", "/DATA/B.TXT", "", "/data/A.txt",
                                            "/data/a.TXT", "/data/ｂ.txt", "/data/c.txt"};
    // Against the starting "/data/b.txt": c.txt is new, /DATA/B.TXT folds onto b.txt, "" is
    // refused, A.txt is new, a.TXT folds onto A.txt, ｂ.txt is new, the second c.txt repeats,
    // giving 3.
    EXPECT_EQ(AddSelectedFiles(entries, paths), 3u);
    // The first of the names equal ignoring case is the one kept, as one by one.
    std::vector<std::string> oneByOne = {"/data/b.txt"};
    // The reference list is built one path at a time; the per-path results are not needed here.
    for (const std::string& p : paths) AddSelectedFile(oneByOne, p);
    EXPECT_EQ(entries, oneByOne);
    EXPECT_EQ(entries, (std::vector<std::string>{"/data/A.txt", "/data/b.txt", "/data/c.txt", "/data/ｂ.txt"}));
    // Repeating the whole batch adds nothing, so the count is 0 and the list is unchanged.
    EXPECT_EQ(AddSelectedFiles(entries, paths), 0u);
}

// The picker starts in the folder that holds the current input whenever that folder exists,
// whether or not the file itself does; otherwise it uses the fallback.
TEST(SelectedFilesTest, APickerOpensInTheFolderOfTheCurrentInput) {
    TempDir dir;
    testing::WriteFile(dir / "in.doc", "x");
    EXPECT_EQ(PickerFolder(dir / "in.doc", "/fallback"), dir.path());
    EXPECT_EQ(PickerFolder(dir / "not-yet-written.doc", "/fallback"), dir.path());
    // The folder "gone" was never created, so the fallback is chosen.
    EXPECT_EQ(PickerFolder(dir / "gone/in.doc", "/fallback"), "/fallback");
    EXPECT_EQ(PickerFolder("", "/fallback"), "/fallback");
}

// A filter string splits into description and mask pairs; TOrvek22's yields three, the last being
// the catch-all "*.*".
TEST(SelectedFilesTest, FilterListsSplitIntoDescriptionAndMask) {
    const auto filters = ParseFilterList(TOrvek22::kFilter);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, "暗号化ﾌｧｲﾙ(*.CRY)");
    EXPECT_EQ(filters[0].mask, "*.CRY");
    EXPECT_EQ(filters[2].mask, "*.*");
    EXPECT_TRUE(ParseFilterList("").empty());
    // Joining onto the root adds no second separator, so the result is "/x", not "//x".
    EXPECT_EQ(JoinDirectory("/", "x"), "/x");
    EXPECT_EQ(JoinDirectory("/a", "x"), "/a/x");
}

// Five files whose extensions differ in case, so masks and ordering can be checked; the panel uses
// TOrvek12's filter and starts in their folder.
class FilePickingPanelTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* name : {"a.txt", "B.TXT", "c.cry", "d.DOC", "e.doc"}) {
            WriteFile(files / name, "x");
        }
        panel = std::make_unique<FilePickingPanel>(seam, TOrvek12::kFilter, nullptr);
        panel->SetDirectory(files.path());
    }
    void TearDown() override {
        // The panel is destroyed before the base teardown runs.
        panel.reset();
        WindowTest::TearDown();
    }

    // The file list's texts, in the order the list shows them.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < panel->FileListBox1->count(); ++i) {
            names.push_back(panel->FileListBox1->item(i)->text().toStdString());
        }
        return names;
    }
    // Selects every item whose text matches one of the names exactly, case included; names not in
    // the list are ignored, and earlier selections are cleared first.
    void SelectInFileList(const std::vector<std::string>& names) {
        panel->FileListBox1->clearSelection();
        for (int i = 0; i < panel->FileListBox1->count(); ++i) {
            QListWidgetItem* item = panel->FileListBox1->item(i);
            for (const std::string& n : names) {
                if (item->text().toStdString() == n) item->setSelected(true);
            }
        }
    }
    // files.path() minus its last character; entries and directories from the panel are expected
    // in this form, e.g. Dir() + "/a.txt".
    std::string Dir() const { return files.path().substr(0, files.path().size() - 1); }

    TempDir files;
    std::unique_ptr<FilePickingPanel> panel;
};

TEST_F(FilePickingPanelTest, MaskFieldAndFilterBoxChooseTheListedFiles) {
    // The default mask "*.*" lists all five files.
    EXPECT_EQ(panel->edit1->text(), "*.*");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a.txt", "B.TXT", "c.cry", "d.DOC", "e.doc"}));
    // A typed mask works and ignores case, as masks did where the names come from.
    testing::TypeInto(panel->edit1, "*.DOC");
    // "*.DOC" matches both d.DOC and e.doc, so the mask ignores case.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"d.DOC", "e.doc"}));
    // Choosing a filter entry overwrites the field.
    panel->FilterComboBox1->setCurrentIndex(2);
    // The change handler is called directly after the index change, so the test does not depend on
    // a signal firing.
    panel->FilterComboBox1Change();
    EXPECT_EQ(panel->edit1->text(), "*.TXT");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a.txt", "B.TXT"}));
}

TEST_F(FilePickingPanelTest, AddingByButtonDragAndDropKeepsOneSortedEntryPerFile) {
    SelectInFileList({"c.cry", "a.txt", "B.TXT"});
    // Selected as c, a, B, the entries come out sorted ignoring case as a, B, c, each with the
    // folder prefixed.
    Click(panel->Button1);
    EXPECT_EQ(panel->Entries(),
              (std::vector<std::string>{Dir() + "/a.txt", Dir() + "/B.TXT", Dir() + "/c.cry"}));
    // A drag from the file list onto the selected-files list adds the same way; nothing twice.
    SelectInFileList({"a.txt", "e.doc"});
    // a.txt is already an entry and only e.doc is new, so the count goes from 3 to 4.
    panel->ListBox1DragDrop();
    EXPECT_EQ(panel->Count(), 4);
    // Dropped from the desktop, in other case and with a folder: one entry each.
    QMimeData dropped;
    // A.TXT folds onto a.txt and c.cry is already present, so only the folder itself is new.
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(Dir() + "/A.TXT")),
                     QUrl::fromLocalFile(QString::fromStdString(Dir())),
                     QUrl::fromLocalFile(QString::fromStdString(Dir() + "/c.cry"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: without a drag under way the application would not
    // deliver a drop.
    static_cast<QObject*>(panel.get())->event(&drop);
    // The panel must accept the drop.
    EXPECT_TRUE(drop.isAccepted());
    // The folder sorts first because its path is a prefix of every file path.
    EXPECT_EQ(panel->Entries(), (std::vector<std::string>{Dir(), Dir() + "/a.txt", Dir() + "/B.TXT",
                                                          Dir() + "/c.cry", Dir() + "/e.doc"}));
    ASSERT_EQ(panel->ListBox1->count(), 5);
    EXPECT_EQ(panel->ListBox1->item(0)->text().toStdString(), Dir());
}

TEST_F(FilePickingPanelTest, TypingANameInAFolderOrFileListJumpsToIt) {
    // Three subfolders for the folder list; the panel is refreshed so that it shows them.
    for (const char* sub : {"alpha", "beta", "gamma"}) ::mkdir((files / sub).c_str(), 0700);
    panel->SetDirectory(files.path());
    panel->show();
    // Typing "ga" moves past beta to gamma, so the search uses more than the first letter.
    QTest::keyClicks(panel->DirectoryListBox1, "ga");
    ASSERT_NE(panel->DirectoryListBox1->currentItem(), nullptr);
    EXPECT_EQ(panel->DirectoryListBox1->currentItem()->text(), "gamma");
    // Return enters the highlighted folder.
    QTest::keyClick(panel->DirectoryListBox1, Qt::Key_Return);
    EXPECT_EQ(panel->Directory(), Dir() + "/gamma");
    panel->SetDirectory(files.path());
    // The file list searches the same way: "d" reaches d.DOC.
    QTest::keyClicks(panel->FileListBox1, "d");
    ASSERT_NE(panel->FileListBox1->currentItem(), nullptr);
    EXPECT_EQ(panel->FileListBox1->currentItem()->text(), "d.DOC");
}

TEST_F(FilePickingPanelTest, LongNamesThatDifferAtTheEndShowDifferentlyAndWholeInTheTooltip) {
    // 120 x's make the names wider than the list, and they differ only in "-1" and "-2" near the
    // end.
    const std::string stem = Dir() + "/" + std::string(120, 'x');
    panel->AddFiles({stem + "-1.doc", stem + "-2.doc"});
    panel->show();
    QListWidget* list = panel->ListBox1;
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    QStringList shown;
    for (int row = 0; row < 2; ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // No wider than the list, so the end of the name is not pushed out of sight.
        EXPECT_LE(rect.width(), list->viewport()->width());
        // The text as the list would draw it at the row's width, with the middle elided.
        shown << list->fontMetrics().elidedText(list->item(row)->text(), Qt::ElideMiddle, rect.width());
    }
    // Middle elision keeps the differing ends, so the two rows read differently.
    EXPECT_NE(shown[0], shown[1]);
    const QRect first = list->visualRect(list->model()->index(0, 0));
    // A tooltip request at the middle of the first row; the tooltip must show the whole path.
    QHelpEvent help(QEvent::ToolTip, first.center(), list->viewport()->mapToGlobal(first.center()));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), stem + "-1.doc");
}

TEST_F(FilePickingPanelTest, TheBatchWindowsOpenInTheFolderOfTheScreensInput) {
    StartNormally();
    TempDir elsewhere;
    WriteFile(elsewhere / "input.doc", "x");
    BatchSelectionWindow& window = *forms->Orvek12;
    // Opening for an input elsewhere moves the panel to that input's folder.
    window.OpenFor(elsewhere / "input.doc");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Panel->Directory(), elsewhere.path().substr(0, elsewhere.path().size() - 1));
    // Without an input it stays where the person left it.
    window.Panel->SetDirectory(files.path());
    // With an empty input the panel keeps the folder it was left in.
    window.OpenFor("");
    EXPECT_EQ(window.Panel->Directory(), Dir());
}

TEST_F(FilePickingPanelTest, RemovingTakesEverySelectedEntryAndClearEmptiesTheList) {
    SelectInFileList({"a.txt", "B.TXT", "c.cry", "d.DOC"});
    Click(panel->Button1);
    // Two neighbours and the last: each removal re-examines the same position.
    panel->ListBox1->item(0)->setSelected(true);
    panel->ListBox1->item(1)->setSelected(true);
    panel->ListBox1->item(3)->setSelected(true);
    Click(panel->Button2);
    EXPECT_EQ(panel->Entries(), (std::vector<std::string>{Dir() + "/c.cry"}));
    // Clear empties both the entry count and the visible list.
    panel->Clear();
    EXPECT_EQ(panel->Count(), 0);
    EXPECT_EQ(panel->ListBox1->count(), 0);
}

TEST_F(FilePickingPanelTest, AnUnreadableDriveIsRefusedAndThePanelStaysWhereItWas) {
    // A drive that cannot be read is appended and chosen, and its change handler is run by hand.
    panel->DriveComboBox1->addItem("/no-such-mount");
    panel->DriveComboBox1->setCurrentIndex(panel->DriveComboBox1->count() - 1);
    panel->DriveComboBox1Change();
    // Exactly one error box with the drive named; the folder, the list of five files and the drive
    // selection all stay off the bad entry.
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0],
              testing::Box("ドライブ '/no-such-mount' が読み取れません｡確認してください｡", "エラー",
                           PromptIcon::Exclamation));
    EXPECT_EQ(panel->Directory(), Dir());
    EXPECT_NE(panel->DriveComboBox1->currentText(), "/no-such-mount");
    EXPECT_EQ(Listed().size(), 5u);
}

// Both batch windows are built from BatchSelectionWindow and differ only in caption, mask,
// starting folder and help context.
TEST_F(FilePickingPanelTest, TheTwinsDifferInCaptionFilterStartAndHelp) {
    StartNormally();
    const struct {
        BatchSelectionWindow* window;
        const char* caption;
        const char* mask;
        std::string start;
        int help;
    } twins[] = {
        // Where the files are: the person's own folder, and the one containers are written to.
        {forms->Orvek12.get(), "複数ﾌｧｲﾙの選択（暗号化）", "*.*", QDir::homePath().toStdString(), 230},
        {forms->Orvek22.get(), "複数ﾌｧｲﾙの選択（復号化）", "*.CRY", ProgramDir() + "crypt", 240},
    };
    // Each row is checked under its caption, so a failure names the window.
    for (const auto& t : twins) {
        SCOPED_TRACE(t.caption);
        EXPECT_EQ(t.window->windowTitle().toStdString(), t.caption);
        EXPECT_EQ(t.window->Panel->edit1->text().toStdString(), t.mask);
        EXPECT_EQ(t.window->Panel->Directory(), t.start);
        EXPECT_EQ(t.window->helpContext, t.help);
    }
}

}  // namespace
}  // namespace orvekan
