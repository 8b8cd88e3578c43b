#include "screens/orvek_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

#include "screens/widget_support.h"

namespace orvekan {
namespace {

// File systems that hold no files of the user.
bool IsPseudoFileSystem(const QByteArray& type) {
    static const char* const kinds[] = {
        "proc",     "sysfs",     "devpts", "devtmpfs", "cgroup", "cgroup2",   "securityfs",
        "debugfs",  "tracefs",   "mqueue", "pstore",   "bpf",    "autofs",    "configfs",
        "fusectl",  "hugetlbfs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "ramfs"};
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [&](const char* k) { return type == k; });
}

QString Clean(const QString& path) {
    QString p = QDir::cleanPath(path);
    return p.isEmpty() ? QString("/") : p;
}

}  // namespace

Torvekdir::Torvekdir(Forms& forms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      forms_(forms) {
    setObjectName("orvekdir");
    setWindowTitle(Q("ﾃﾞｨﾚｸﾄﾘｨ参照"));
    setFixedSize(307, 226);

    DriveComboBox1 = Place<QComboBox>(this, "DriveComboBox1", {8, 8, 291, 24});
    DirectoryListBox1 = Place<QListWidget>(this, "DirectoryListBox1", {8, 38, 291, 128});
    Label1 = Place<QLabel>(this, "Label1", {8, 170, 291, 18});
    OKBtn = Place<QPushButton>(this, "OKBtn", {129, 192, 80, 28}, Q("OK"));
    OKBtn->setDefault(true);
    CancelBtn = Place<QPushButton>(this, "CancelBtn", {219, 192, 80, 28}, Q("キャンセル"));
    CancelBtn->setAutoDefault(false);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DriveComboBox1, &QComboBox::activated, this, &Torvekdir::DriveComboBox1Change);
    connect(DirectoryListBox1, &QListWidget::itemActivated, this,
            &Torvekdir::DirectoryListBox1DblClick);

    FillDrives();
    SetDirectory(S(QDir::homePath()));
}

void Torvekdir::FillDrives() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || IsPseudoFileSystem(volume.fileSystemType())) continue;
        const QString root = Clean(volume.rootPath());
        if (!roots.contains(root)) roots << root;
    }
    if (!roots.contains("/")) roots << "/";
    roots.sort();
    DriveComboBox1->clear();
    DriveComboBox1->addItems(roots);
}

void Torvekdir::SetDirectory(const std::string& path) {
    QString dir = Clean(Q(path));
    while (dir != "/" && !QFileInfo(dir).isDir()) dir = Clean(QFileInfo(dir).path());
    directory_ = S(dir);
    // The mount point the directory lies on: the longest root that contains it.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemText(i);
        const bool inside = root == "/" || dir == root || dir.startsWith(root + "/");
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0) DriveComboBox1->setCurrentIndex(best);
    FillTree();
}

void Torvekdir::FillTree() {
    const QString dir = Q(directory_);
    const QString root = DriveComboBox1->currentText().isEmpty() ? QString("/")
                                                                 : DriveComboBox1->currentText();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    DirectoryListBox1->clear();

    // The way down from the mount point, each step one indent deeper.
    QStringList way;
    for (QString p = dir;; p = Clean(QFileInfo(p).path())) {
        way.prepend(p);
        if (p == root || p == "/") break;
    }
    int depth = 0;
    for (const QString& p : way) {
        const QString name = (p == root) ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, ' ') + name, DirectoryListBox1);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    DirectoryListBox1->setCurrentRow(DirectoryListBox1->count() - 1);
    QStringList children =
        QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QString& child : children) {
        const QString full = dir == "/" ? "/" + child : dir + "/" + child;
        auto* item = new QListWidgetItem(closed, QString(depth * 2, ' ') + child,
                                         DirectoryListBox1);
        item->setData(Qt::UserRole, full);
    }
    Label1->setText(dir);
    Label1->setToolTip(dir);
}

void Torvekdir::DriveComboBox1Change() { SetDirectory(S(DriveComboBox1->currentText())); }

void Torvekdir::DirectoryListBox1DblClick(QListWidgetItem* item) {
    if (item) SetDirectory(S(item->data(Qt::UserRole).toString()));
}

void Torvekdir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) CentreOnScreen(this);
}

}  // namespace orvekan
