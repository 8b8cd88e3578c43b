// "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ": lists the containers of one folder with their plain header values (file
// name, original name, title, sender, recipient, date and time of encryption), no password
// needed. Opened from the decryption screen or the mail editor it is in pick mode: a double
// click hands the container over as the opener's next input file through `StartupFile`.
#pragma once

#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;
class QToolButton;

namespace orvekan {

class FolderNavigator;
class Forms;

class TOrvekView : public QWidget {
    Q_OBJECT
public:
    explicit TOrvekView(Forms& forms);

    // How an opener shows the viewer: its filter list (the first entry is in force), then the
    // window comes forward and is activated.
    void ShowWithFilters(const std::string& filterList);

    void FormActivate();
    void FormClose();
    void DriveComboBox1Change();     // another drive (mount point) chosen
    void DirectoryListBox1Change();  // another folder opened
    void FilterComboBox1Change();    // another file type chosen
    void StringGrid1DblClick();      // a row double-clicked: pick that container
    void SpeedButton1Click();  // the display button, SpeedButton2
    void SpeedButton3Click();        // help

    // Lists the containers of the file list, for `ViewerRecipientFilter`.
    void Refresh();

    // The folder the list shows (no trailing "/", except "/").
    std::string Directory() const;
    void SetDirectory(const std::string& path);

    QToolButton* SpeedButton2;       // list the containers again
    QToolButton* SpeedButton3;       // help
    QComboBox* DriveComboBox1;       // drives (mount points)
    QLabel* Label2;                  // "ﾃﾞｨﾚｸﾄﾘｰ:"
    QLabel* Label3;                  // the current folder
    QListWidget* DirectoryListBox1;  // folders
    QComboBox* FilterComboBox1;      // file types
    QListWidget* FileListBox1;       // the files to list (never shown)
    QTableWidget* StringGrid1;       // the headers, one row per container

    static constexpr int kHelpContext = 160;

signals:
    // A double click in pick mode put a container into `StartupFile` and hid the viewer.
    void FilePicked();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FillFileList();
    void ClearGrid();

    Forms& forms_;
    FolderNavigator* navigator_;
    QString mask_ = "*.cry";
};

}  // namespace orvekan
