// The encrypted-file viewer: the rows read from the headers, the recipient filter, refreshes
// that leave no stale rows, and the pick that hands a container to the opener.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>

#include "engine/pipelines.h"
#include "screens/orvek_view.h"
#include "screens/orvekan_main.h"
#include "screens/viewer_rows.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

using testing::TempDir;
using testing::WriteFile;

class ViewerTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        viewer = forms->OrvekView.get();
        WriteFile(folder / "plain.doc", "the plain text of a document");
    }

    // Encrypts plain.doc into `binary` and/or `text` (names in the folder) for `to`.
    void Encrypt(const std::string& binary, const std::string& text, const std::string& title,
                 const std::string& to) {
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

    std::vector<std::string> Column(int column) const {
        std::vector<std::string> values;
        for (int r = 0; r < viewer->StringGrid1->rowCount(); ++r) {
            const QTableWidgetItem* item = viewer->StringGrid1->item(r, column);
            values.push_back(item ? item->text().toStdString() : "");
        }
        return values;
    }

    void Show(const char* filters) {
        viewer->SetDirectory(folder.path());
        viewer->ShowWithFilters(filters);
        viewer->FormActivate();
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
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a.txt", "b.cry"}));
    ASSERT_EQ(viewer->StringGrid1->columnCount(), 7);
    EXPECT_EQ(viewer->StringGrid1->horizontalHeaderItem(1)->text().toStdString(), "元のファイル名");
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
    State().viewer.viewerRecipientFilter = "Ab3dEf9h";
    Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"to-a1.cry", "to-a2.cry"}));
    // Closing the viewer lets it show every container again.
    viewer->close();
    EXPECT_EQ(State().viewer.viewerRecipientFilter, "*");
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
    viewer->SpeedButton1Click();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"x1.cry", "x3.cry"}));
    std::remove((folder / "x1.cry").c_str());
    std::remove((folder / "x3.cry").c_str());
    viewer->SpeedButton1Click();
    EXPECT_TRUE(Column(0).empty());

    Encrypt("y.cry", "", "", "Ab3dEf9h");
    viewer->SpeedButton1Click();
    ASSERT_EQ(Column(0).size(), 1u);
    // Another folder empties the grid until the next display.
    TempDir other;
    viewer->SetDirectory(other.path());
    EXPECT_EQ(viewer->StringGrid1->rowCount(), 0);
}

TEST_F(ViewerTest, ADoubleClickHandsTheContainerOverOnlyInPickMode) {
    Encrypt("pick.cry", "", "", "Ab3dEf9h");
    for (int pickMode : {0, 1}) {
        SCOPED_TRACE(pickMode);
        State().viewer.viewerPickMode = pickMode;
        Show("暗号化ﾌｧｲﾙ１ (*.cry)|*.cry");
        bool picked = false;
        auto connection = QObject::connect(viewer, &TOrvekView::FilePicked, [&] { picked = true; });
        viewer->StringGrid1->setCurrentCell(0, 0);
        viewer->StringGrid1DblClick();
        QObject::disconnect(connection);
        EXPECT_EQ(picked, pickMode == 1);
        EXPECT_EQ(viewer->isVisible(), pickMode == 0);
        EXPECT_EQ(State().startup.startupFile, pickMode == 1 ? folder / "pick.cry" : "");
        State().startup.startupFile.clear();
    }
    // No row selected: nothing is handed over.
    State().viewer.viewerPickMode = 1;
    Show("暗号化ﾌｧｲﾙ２ (*.txt)|*.txt");
    viewer->StringGrid1DblClick();
    EXPECT_TRUE(State().startup.startupFile.empty());
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(ViewerTest, TheLauncherOpensItWithAllFilesFirst) {
    testing::Click(forms->Orvekan->BitBtn4);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(State().viewer.viewerPickMode, 0);
    ASSERT_EQ(viewer->FilterComboBox1->count(), 3);
    EXPECT_EQ(viewer->FilterComboBox1->itemText(0).toStdString(), "すべてのﾌｧｲﾙ (*.*)");
    EXPECT_EQ(viewer->windowTitle().toStdString(), "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ");
}

}  // namespace
}  // namespace orvekan
