// "ﾃﾞｨﾚｸﾄﾘｨ参照": a mount-point box standing for the drive box, a directory list showing the
// way from the mount point down to the current directory and the directories inside it, and a
// label with the current directory. Callers read `Directory()` after OK.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orvekan {

class Forms;
class FolderNavigator;

class Torvekdir : public QDialog {
    Q_OBJECT
public:
    Torvekdir(Forms& forms, QWidget* parent);

    // The directory selected in the tree: a full path without a trailing "/", except "/".
    std::string Directory() const;
    // Moves the tree to `path` (or to its nearest existing parent).
    void SetDirectory(const std::string& path);

    void DriveComboBox1Change();  // another drive (mount point) chosen

    QComboBox* DriveComboBox1;       // drives (mount points)
    QListWidget* DirectoryListBox1;  // folders
    QLabel* Label1;                  // the chosen folder
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Forms& forms_;
    FolderNavigator* navigator_;
};

}  // namespace orvekan
