/*
 * Builds a file-picking panel with a drive box, a folder list and a filtered file list on the
 * left, and the list of chosen files, held in entries_, on the right. Files reach entries_ through
 * the add button, a drag from the file list, or URLs dropped on the panel or the list, and
 * AddSelectedFiles merges them in; the remove button drops the selected rows. The FolderNavigator
 * drives the drive and folder widgets and signals each folder change, which refills the file list
 * from the mask field. Every change to entries_ is followed by ShowEntries, which keeps the list's
 * rows in step.
 */
#include "screens/file_picking_panel.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <utility>

#include "screens/folder_listing.h"
#include "screens/folder_navigator.h"
#include "screens/long_names.h"
#include "screens/selected_files.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"

namespace orvekan {
namespace {

// The selected-files list takes any drag dropped on it, whatever its source.
class DropList : public QListWidget {
public:
    using DropHandler = std::function<void(QDropEvent*)>;
    explicit DropList(QWidget* parent) : QListWidget(parent) {}
    void SetDropHandler(DropHandler handler) { handler_ = std::move(handler); }

protected:
    // Accepting every drag on enter and on move is what lets drops from other programs, and from
    // the file list, reach dropEvent.
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        if (handler_) handler_(event);
        event->acceptProposedAction();
    }

private:
    DropHandler handler_;
};

}  // namespace

FilePickingPanel::FilePickingPanel(UiSeam& seam, const std::string& filterList, QWidget* parent)
    : QWidget(parent), seam_(seam) {
    setObjectName("FilePickingPanel");
    setFixedSize(kWidth, kHeight);
    setAcceptDrops(true);

    DriveComboBox1 = Place<QComboBox>(this, "DriveComboBox1", {8, 8, 186, 24});
    Label2 = Place<QLabel>(this, "Label2", {8, 36, 66, 18}, Q("ﾃﾞｨﾚｸﾄﾘｰ :"));
    Label3 = Place<QLabel>(this, "Label3", {74, 36, 120, 18});
    DirectoryListBox1 = Place<QListWidget>(this, "DirectoryListBox1", {8, 56, 186, 188});
    FileListBox1 = Place<QListWidget>(this, "FileListBox1", {202, 8, 160, 236});
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox1->setDragEnabled(true);
    // The file list only gives drags, several rows at a time, while the chosen list both gives and
    // takes them.
    FileListBox1->setDragDropMode(QAbstractItemView::DragOnly);
    FilterComboBox1 = Place<QComboBox>(this, "FilterComboBox1", {8, 252, 186, 24});
    edit1 = Place<QLineEdit>(this, "edit1", {202, 252, 160, 24});
    Button1 = Place<QPushButton>(this, "Button1", {370, 96, 36, 30}, Q("＞"));
    Button2 = Place<QPushButton>(this, "Button2", {370, 136, 36, 30}, Q("＜"));
    Label1 = Place<QLabel>(this, "Label1", {414, 8, 218, 18}, Q("選択ﾌｧｲﾙ"));
    auto* list = Place<DropList>(this, "ListBox1", {414, 28, 218, 248});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    // A list widget receives drops through its viewport, so the viewport must accept them too or
    // dropEvent never runs.
    list->viewport()->setAcceptDrops(true);
    list->SetDropHandler([this](QDropEvent* event) {
        // A drag from the file list, or one carrying no URLs, adds the file list's current
        // selection; any other drop adds its local paths.
        if (event->source() == FileListBox1 || !TakeDroppedUrls(event->mimeData())) {
            ListBox1DragDrop();
        }
    });
    ListBox1 = list;
    FitListItems(FileListBox1, style()->standardIcon(QStyle::SP_FileIcon));
    FitListItems(ListBox1);

    for (const FileFilter& f : ParseFilterList(filterList)) {
        FilterComboBox1->addItem(Q(f.description), Q(f.mask));
    }

    // The navigator is made before the signals are wired, and its DirectoryChanged signal refills
    // the file list.
    navigator_ = new FolderNavigator(DriveComboBox1, DirectoryListBox1, Label3, this);
    connect(navigator_, &FolderNavigator::DirectoryChanged, this, &FilePickingPanel::FillFileList);
    connect(DriveComboBox1, &QComboBox::activated, this, &FilePickingPanel::DriveComboBox1Change);
    connect(FilterComboBox1, &QComboBox::activated, this, &FilePickingPanel::FilterComboBox1Change);
    connect(edit1, &QLineEdit::textChanged, this, &FilePickingPanel::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &FilePickingPanel::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &FilePickingPanel::Button2Click);

    // Starting on the first filter puts its mask in the field, and the field's textChanged then
    // fills the file list.
    FilterComboBox1->setCurrentIndex(0);
    edit1->setText(FilterComboBox1->currentData().toString());
}

void FilePickingPanel::Clear() {
    entries_.clear();
    ShowEntries();
}

void FilePickingPanel::AddFiles(const std::vector<std::string>& paths) {
    AddSelectedFiles(entries_, paths);
    ShowEntries();
}

std::string FilePickingPanel::Directory() const { return navigator_->Directory(); }

void FilePickingPanel::SetDirectory(const std::string& path) { navigator_->SetDirectory(path); }

void FilePickingPanel::DriveComboBox1Change() {
    const std::string drive = navigator_->ChosenDrive();
    // An unreadable drive is refused with a message, and the combo box returns to the current
    // drive, so the folder stays as it was.
    if (!IsReadableDrive(drive)) {
        seam_.Message(UnreadableDriveMessage(drive), kCaptionError, PromptIcon::Exclamation);
        navigator_->ShowCurrentDrive();
        return;
    }
    navigator_->SetDirectory(drive);
}

void FilePickingPanel::FilterComboBox1Change() {
    // The field's change handler sets the file list's mask.
    edit1->setText(FilterComboBox1->currentData().toString());
    FillFileList();
}

void FilePickingPanel::Edit1Change() { FillFileList(); }

void FilePickingPanel::FillFileList() {
    FileListBox1->clear();
    // Several masks may be given, separated by ";" as in "*.cry;*.txt"; matching ignores case.
    const std::vector<std::string> names =
        MatchingFileNames(Directory(), edit1->text().split(';', Qt::SkipEmptyParts));
    QStringList items;
    items.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& n : names) items << Q(n);
    // One change of the list however many files the folder holds; the icon is the list's own.
    FileListBox1->addItems(items);
}

void FilePickingPanel::ShowEntries() {
    // One change of the list however long it is: thousands of files are shown at once.
    QStringList items;
    items.reserve(static_cast<qsizetype>(entries_.size()));
    for (const std::string& e : entries_) items << Q(e);
    // Updates are switched off while the list is emptied and refilled, so it is repainted once
    // rather than per row.
    ListBox1->setUpdatesEnabled(false);
    ListBox1->clear();
    ListBox1->addItems(items);
    ListBox1->setUpdatesEnabled(true);
}

void FilePickingPanel::AddFileListSelection() {
    // In the file list's order, not the order the items were picked in.
    const std::string directory = Directory();
    QModelIndexList selected = FileListBox1->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        // Each row's text is a bare file name, joined here to the folder shown now, which is the
        // folder the list was filled from.
        paths.push_back(JoinDirectory(directory, S(index.data().toString())));
    }
    AddSelectedFiles(entries_, paths);
    ShowEntries();
}

void FilePickingPanel::Button1Click() { AddFileListSelection(); }

void FilePickingPanel::ListBox1DragDrop() { AddFileListSelection(); }

void FilePickingPanel::Button2Click() {
    std::vector<std::string> kept;
    // Row i stands for entries_[i], since ShowEntries fills the rows from entries_ in order; the
    // unselected entries keep that order.
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (!ListBox1->item(i)->isSelected()) kept.push_back(entries_.at(static_cast<size_t>(i)));
    }
    entries_ = std::move(kept);
    ShowEntries();
}

bool FilePickingPanel::TakeDroppedUrls(const QMimeData* mime) {
    // Returns false only when there is no MIME data or no URLs; a drop whose URLs are all
    // non-local still returns true and adds nothing.
    if (!mime || !mime->hasUrls()) return false;
    std::vector<std::string> paths;
    for (const QUrl& url : mime->urls()) {
        // Folders are added like files. A path is kept whole: a shortened one would name
        // another file.
        if (url.isLocalFile()) paths.push_back(S(QDir::cleanPath(url.toLocalFile())));
    }
    AddFiles(paths);
    return true;
}

void FilePickingPanel::dragEnterEvent(QDragEnterEvent* event) {
    // The panel itself takes only drags that carry URLs, so dropping files anywhere on it adds
    // them to the chosen list.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FilePickingPanel::dropEvent(QDropEvent* event) {
    if (TakeDroppedUrls(event->mimeData())) event->acceptProposedAction();
}

}  // namespace orvekan
