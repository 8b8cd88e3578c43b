// The drive box and directory list the file-browsing windows share: a mount-point box standing
// for the drive box, and a list showing the way from the mount point down to the current
// directory followed by the directories inside it. The windows own the widgets; the navigator
// fills them and follows the person's choices.
#pragma once

#include <QObject>
#include <QString>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace orvekan {

class FolderNavigator : public QObject {
    Q_OBJECT
public:
    // `label` (may be null) shows the current directory.
    FolderNavigator(QComboBox* drives, QListWidget* tree, QLabel* label, QObject* parent);

    // The current directory: a full path without a trailing "/", except "/".
    std::string Directory() const { return directory_; }
    // Moves to `path`, or to its nearest existing parent; emits DirectoryChanged.
    void SetDirectory(const std::string& path);
    // Puts the drive box back on the mount point of the current directory.
    void ShowCurrentDrive();

    // The mount point chosen in the drive box.
    std::string ChosenDrive() const;

signals:
    void DirectoryChanged();

private:
    void FillDrives();
    void FillTree();
    void OpenItem(QListWidgetItem* item);

    QComboBox* drives_;
    QListWidget* tree_;
    QLabel* label_;
    std::string directory_;
};

// True when the mount point (or any directory) can be listed: it exists, is a directory, the
// system can report its size, and it can be read.
bool IsReadableDrive(const std::string& root);

// "ドライブ '...' が読み取れません｡確認してください｡", the refusal of an unreadable drive.
std::string UnreadableDriveMessage(const std::string& root);

}  // namespace orvekan
