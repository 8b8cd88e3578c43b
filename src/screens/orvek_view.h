// "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ": lists the containers of one folder with their plain header values (file
// name, original name, title, sender, recipient, date and time of encryption), no password
// needed. Opened from the decryption screen or the mail editor it is in pick mode: a double
// click hands the container over as the opener's next input file through `StartupFile`.
#pragma once

#include <QPointer>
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
    // window comes forward and is activated. A file picked goes to `opener` and to no other
    // window (none: the viewer only shows).
    void ShowWithFilters(const std::string& filterList, QObject* opener = nullptr);
    // The window that opened the viewer last, to which a pick belongs.
    QObject* Opener() const { return opener_; }

    void FormActivate();
    void FormClose();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void FilterComboBox1Change();
    void StringGrid1DblClick();
    void SpeedButton1Click();  // the display button, SpeedButton2
    void SpeedButton3Click();

    // Lists the containers of the file list, for `ViewerRecipientFilter`.
    void Refresh();

    // The folder the list shows (no trailing "/", except "/").
    std::string Directory() const;
    void SetDirectory(const std::string& path);

    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QComboBox* DriveComboBox1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* DirectoryListBox1;
    QComboBox* FilterComboBox1;
    QListWidget* FileListBox1;
    QTableWidget* StringGrid1;

    static constexpr int kHelpContext = 160;

signals:
    // A double click in pick mode put a container into `StartupFile` and hid the viewer.
    void FilePicked();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QObject> opener_;
    void FormCreate();
    void FillFileList();
    void ClearGrid();

    Forms& forms_;
    FolderNavigator* navigator_;
    QString mask_ = "*.cry";
};

}  // namespace orvekan
