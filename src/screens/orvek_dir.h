// "ﾃﾞｨﾚｸﾄﾘｨ参照": a mount-point box standing for the drive box, a directory list showing the
// way from the mount point down to the current directory and the directories inside it, and a
// label with the current directory. Callers read `Directory()` after OK.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace orvekan {

class Forms;

class Torvekdir : public QDialog {
    Q_OBJECT
public:
    Torvekdir(Forms& forms, QWidget* parent);

    // The directory selected in the tree: a full path without a trailing "/", except "/".
    std::string Directory() const { return directory_; }
    // Moves the tree to `path` (or to its nearest existing parent).
    void SetDirectory(const std::string& path);

    void DriveComboBox1Change();
    void DirectoryListBox1DblClick(QListWidgetItem* item);

    QComboBox* DriveComboBox1;
    QListWidget* DirectoryListBox1;
    QLabel* Label1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillDrives();
    void FillTree();

    Forms& forms_;
    std::string directory_;
};

}  // namespace orvekan
