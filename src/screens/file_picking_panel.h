// The file-picking panel of the batch selection windows and the shredder: a drive box (mount
// points), a directory list, the files of the directory that match a mask, a filter box and a
// mask field, and the sorted list of selected files with the buttons "＞" and "＜". Files reach
// the list by button, by dragging from the file list, or dropped from the desktop.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;

namespace orvekan {

class FolderNavigator;
class UiSeam;

class FilePickingPanel : public QWidget {
    Q_OBJECT
public:
    // `filterList` is "説明|mask|説明|mask..."; its first mask is in force at the start.
    FilePickingPanel(UiSeam& seam, const std::string& filterList, QWidget* parent);

    // The selected files, full paths in their order.
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Entry(int index) const { return entries_.at(static_cast<size_t>(index)); }
    const std::vector<std::string>& Entries() const { return entries_; }
    void Clear();
    // Adds each path unless the list holds it already (ignoring ASCII case).
    void AddFiles(const std::vector<std::string>& paths);

    // The directory of the file list (no trailing "/", except "/").
    std::string Directory() const;
    void SetDirectory(const std::string& path);

    void DriveComboBox1Change();   // another drive (mount point) chosen
    void FilterComboBox1Change();  // another file type chosen
    void Edit1Change();            // the name pattern edited
    void Button1Click();  // "＞"
    void Button2Click();  // "＜"
    // A drag dropped on the selected-files list: the file list's selected files.
    void ListBox1DragDrop();  // files dropped on the selection

    QComboBox* DriveComboBox1;       // drives (mount points)
    QLabel* Label2;                  // "ﾃﾞｨﾚｸﾄﾘｰ :"
    QLabel* Label3;                  // the current folder
    QListWidget* DirectoryListBox1;  // folders
    QListWidget* FileListBox1;       // files in the folder
    QComboBox* FilterComboBox1;      // file types
    QLineEdit* edit1;                // name pattern
    QPushButton* Button1;            // "＞": add to the selection
    QPushButton* Button2;            // "＜": remove from the selection
    QLabel* Label1;                  // "選択ﾌｧｲﾙ"
    QListWidget* ListBox1;           // the selected files

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 284;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FillFileList();
    void ShowEntries();
    void AddFileListSelection();
    // Files dropped from outside the program, as local paths.
    bool TakeDroppedUrls(const QMimeData* mime);

    UiSeam& seam_;
    FolderNavigator* navigator_;
    std::vector<std::string> entries_;
};

}  // namespace orvekan
