/*
 * Fills a drive box and a folder list, and follows the choices made in them. The constructor fills
 * the box with the mount points of real file systems and routes an activated list row to
 * SetDirectory. SetDirectory cleans the path, climbs to the nearest existing folder, stores it in
 * directory_, selects the longest mount point that holds it, rebuilds the list and emits
 * DirectoryChanged. FillTree reads the box's current text as the top of the path, so
 * ShowCurrentDrive must run before it. Each list row keeps its full path under Qt::UserRole and
 * its depth under kIndentRole.
 */
#include "screens/folder_navigator.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

#include "screens/folder_listing.h"
#include "screens/long_names.h"
#include "screens/widget_support.h"

namespace orvekan {
namespace {

// File systems that hold no files of the user.
bool IsPseudoFileSystem(const QByteArray& type) {
    // Matched as exact type names, and a volume of any of these types is left out of the drive
    // box.
    static const char* const kinds[] = {
        "proc",     "sysfs",     "devpts", "devtmpfs", "cgroup", "cgroup2",   "securityfs",
        "debugfs",  "tracefs",   "mqueue", "pstore",   "bpf",    "autofs",    "configfs",
        "fusectl",  "hugetlbfs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "ramfs"};
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [&](const char* k) { return type == k; });
}

// An absolute path without "." or ".." steps; an empty one stands for the root.
QString Clean(const QString& path) {
    if (path.isEmpty()) return QString("/");
    // A relative path resolves against the working directory, and cleanPath removes "." and ".."
    // steps and any trailing "/".
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return p.isEmpty() ? QString("/") : p;
}

}  // namespace

FolderNavigator::FolderNavigator(QComboBox* drives, QListWidget* tree, QLabel* label,
                                 QObject* parent)
    : QObject(parent), drives_(drives), tree_(tree), label_(label) {
    connect(tree_, &QListWidget::itemActivated, this, &FolderNavigator::OpenItem);
    FitListItems(tree_);
    FillDrives();
}

void FolderNavigator::FillDrives() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || IsPseudoFileSystem(volume.fileSystemType())) continue;
        const QString root = Clean(volume.rootPath());
        // Two volumes whose roots clean to the same path give a single entry.
        if (!roots.contains(root)) roots << root;
    }
    // "/" is always present, so the box is never empty and ShowCurrentDrive always finds a root
    // for any path.
    if (!roots.contains("/")) roots << "/";
    // A plain string sort puts "/" first, e.g. "/", "/boot", "/home".
    roots.sort();
    drives_->clear();
    drives_->addItems(roots);
}

std::string FolderNavigator::ChosenDrive() const { return S(drives_->currentText()); }

void FolderNavigator::SetDirectory(const std::string& path) {
    QString dir = Clean(Q(path));
    while (dir != "/" && !QFileInfo(dir).isDir()) dir = Clean(QFileInfo(dir).path());
    directory_ = S(dir);
    ShowCurrentDrive();
    FillTree();
    emit DirectoryChanged();
}

void FolderNavigator::ShowCurrentDrive() {
    // The mount point the directory lies on: the longest root that contains it.
    const QString dir = Q(directory_);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives_->count(); ++i) {
        const QString root = drives_->itemText(i);
        // The "/" suffix keeps "/home" from claiming "/homework", while the root "/" holds every
        // path.
        const bool inside = root == "/" || dir == root || dir.startsWith(root + "/");
        // The longest root wins: for "/home/u/docs", "/home" (length 5) beats "/" (length 1).
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0) drives_->setCurrentIndex(best);
}

void FolderNavigator::FillTree() {
    const QString dir = Q(directory_);
    // An empty drive box falls back to the root.
    const QString root = drives_->currentText().isEmpty() ? QString("/") : drives_->currentText();
    const QIcon open = tree_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = tree_->style()->standardIcon(QStyle::SP_DirClosedIcon);
    tree_->clear();

    // The way down from the mount point, each step one indent deeper.
    QStringList way;
    // Walks up from the directory, prepending each step: "/home/u/docs" under "/home" gives
    // "/home", "/home/u", "/home/u/docs" at depths 0, 1, 2.
    for (QString p = dir;; p = Clean(QFileInfo(p).path())) {
        way.prepend(p);
        // The "/" stop ends the walk even when the directory does not lie under the chosen mount
        // point.
        if (p == root || p == "/") break;
    }
    int depth = 0;
    for (const QString& p : way) {
        // The mount point row shows its full path, and the deeper rows show only their last name.
        const QString name = (p == root) ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(open, name, tree_);
        item->setData(Qt::UserRole, p);
        item->setData(kIndentRole, depth);
        ++depth;
    }
    // Selects the last row of the way, which is the current directory itself.
    tree_->setCurrentRow(tree_->count() - 1);
    // Read without a stat of every file: the folder may hold a hundred thousand.
    for (const std::string& name : SubfolderNames(directory_)) {
        const QString child = Q(name);
        // Avoids a double slash under the root: "/" and "etc" give "/etc".
        const QString full = dir == "/" ? "/" + child : dir + "/" + child;
        // The name alone is the text, so typing a name jumps to it.
        auto* item = new QListWidgetItem(closed, child, tree_);
        item->setData(Qt::UserRole, full);
        item->setData(kIndentRole, depth);
    }
    if (label_) {
        // The end of a long path tells more than its beginning.
        label_->setText(label_->fontMetrics().elidedText(dir, Qt::ElideLeft, label_->width()));
        label_->setToolTip(dir);
    }
}

void FolderNavigator::OpenItem(QListWidgetItem* item) {
    // The stored full path goes through SetDirectory, so a folder removed in the meantime leads to
    // its nearest existing parent.
    if (item) SetDirectory(S(item->data(Qt::UserRole).toString()));
}

bool IsReadableDrive(const std::string& root) {
    struct statvfs fs {};
    // An empty root is refused first, and a failed statvfs also counts as unreadable.
    if (root.empty() || statvfs(root.c_str(), &fs) != 0) return false;
    if (!QFileInfo(Q(root)).isDir()) return false;
    // Both read and search permission are needed to list the folder and reach the names in it.
    return access(root.c_str(), R_OK | X_OK) == 0;
}

std::string UnreadableDriveMessage(const std::string& root) {
    return "ドライブ '" + root + "' が読み取れません｡確認してください｡";
}

}  // namespace orvekan
