// "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ": lists the containers of one folder with their plain header values (file
// name, original name, title, sender, recipient, date and time of encryption), no password
// needed; age files beside them with what can be told without a key (size, how many
// recipients, whether the person's identity is one). Opened from the decryption screen or the
// mail editor it is in pick mode: a double click hands the container over as the opener's next
// input file through `StartupFile`.
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QTableView;
class QToolButton;

namespace orvekan {

class FolderNavigator;
class Forms;
class ViewerModel;
struct ViewerMemory;
struct ViewerRow;

class TOrvekView : public QWidget {
    Q_OBJECT
public:
    explicit TOrvekView(Forms& forms);
    ~TOrvekView() override;

    // How an opener shows the viewer: its filter list (the first entry is in force), then the
    // window comes forward and is activated. A file picked goes to `opener` and to no other
    // window (none: the viewer only shows).
    void ShowWithFilters(const std::string& filterList, QObject* opener = nullptr);
    // The window that opened the viewer last, to which a pick belongs.
    QObject* Opener() const { return opener_; }

    void FormActivate();
    void FormClose();
    void DriveComboBox1Change();     // another drive (mount point) chosen
    void DirectoryListBox1Change();  // another folder opened
    void FilterComboBox1Change();    // another file type chosen
    void StringGrid1DblClick();      // a row double-clicked: pick that container
    void SpeedButton1Click();  // the display button, SpeedButton2
    void SpeedButton3Click();        // help

    // Lists the containers of the folder that match the mask, for `ViewerRecipientFilter`.
    // The headers are read off the window's thread and the rows come in batches; a file whose
    // size and time are those of the last look is not read again. Refreshing the folder shown
    // keeps its rows and the selected file until the new list is complete; another folder,
    // mask or filter empties the grid at once. A listing under way for anything else is
    // dropped.
    void Refresh();
    // A listing is under way; `Listed` is sent when it is complete.
    bool Listing() const { return listing_; }
    // How many headers the last complete listing read (the others were unchanged).
    size_t HeadersRead() const { return headersRead_; }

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
    QTableView* StringGrid1;         // the headers, one row per container
    ViewerModel* Rows;               // the model of StringGrid1

    static constexpr int kHelpContext = 160;

signals:
    // A double click in pick mode put a container into `StartupFile` and hid the viewer.
    void FilePicked();
    // A listing is complete and shown.
    void Listed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QObject> opener_;
    void FormCreate();
    void StopListing();
    void TakeBatch(unsigned generation, std::vector<ViewerRow>&& rows);
    void FinishListing(unsigned generation, std::shared_ptr<const ViewerMemory> memory,
                       std::vector<ViewerRow>&& wholeList, size_t headersRead, bool replace);
    void SelectFile(const std::string& name);
    std::string SelectedFile() const;

    Forms& forms_;
    FolderNavigator* navigator_;
    QString mask_ = "*.cry";

    // The listing under way on `reader_`; results of an earlier one are recognised by their
    // generation and dropped.
    std::thread reader_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    unsigned generation_ = 0;
    bool listing_ = false;
    size_t headersRead_ = 0;
    std::string keepSelected_;  // the file to select again when the listing is in
    // What the grid shows, and what was found in the folder's files at the last complete look.
    std::string shownKey_;
    std::shared_ptr<const ViewerMemory> memory_;
};

}  // namespace orvekan
