#include "screens/orvek_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

#include "screens/folder_navigator.h"
#include "screens/forms.h"
#include "screens/selected_files.h"
#include "screens/ui_seam.h"
#include "screens/viewer_rows.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

constexpr const char* kColumnTitles[] = {"ファイル名", "元のファイル名", "文書タイトル", "発信者名",
                                         "宛先名",     "作成日",         "作成時間"};
constexpr int kColumnWidths[] = {110, 110, 130, 80, 80, 84, 64};

}  // namespace

TOrvekView::TOrvekView(Forms& forms) : QWidget(nullptr, Qt::Window), forms_(forms) {
    setObjectName("OrvekView");
    setWindowTitle(Q("暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ"));
    resize(860, 420);

    SpeedButton2 = Place<QToolButton>(this, "SpeedButton2", {6, 4, 28, 28});
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButton2->setToolTip(Q("暗号ﾌｧｲﾙ表示"));
    SpeedButton2->setAutoRaise(true);
    SpeedButton3 = Place<QToolButton>(this, "SpeedButton3", {36, 4, 28, 28});
    SpeedButton3->setIcon(HelpGlyph());
    SpeedButton3->setToolTip(Q("ヘルプ"));
    SpeedButton3->setAutoRaise(true);

    DriveComboBox1 = Place<QComboBox>(this, "DriveComboBox1", {6, 38, 180, 24});
    Label2 = Place<QLabel>(this, "Label2", {6, 66, 62, 18}, Q("ﾃﾞｨﾚｸﾄﾘｰ:"));
    Label3 = Place<QLabel>(this, "Label3", {68, 66, 118, 18});
    DirectoryListBox1 = Place<QListWidget>(this, "DirectoryListBox1", {6, 86, 180, 298});
    FilterComboBox1 = Place<QComboBox>(this, "FilterComboBox1", {6, 390, 180, 24});
    // The source of the grid, not a list the person reads.
    FileListBox1 = Place<QListWidget>(this, "FileListBox1", {0, 0, 0, 0});
    FileListBox1->hide();
    StringGrid1 = Place<QTableWidget>(this, "StringGrid1", {192, 38, 662, 376}, 0, 7);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);

    navigator_ = new FolderNavigator(DriveComboBox1, DirectoryListBox1, Label3, this);
    connect(navigator_, &FolderNavigator::DirectoryChanged, this,
            &TOrvekView::DirectoryListBox1Change);
    connect(DriveComboBox1, &QComboBox::activated, this, &TOrvekView::DriveComboBox1Change);
    connect(FilterComboBox1, &QComboBox::activated, this, &TOrvekView::FilterComboBox1Change);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TOrvekView::StringGrid1DblClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TOrvekView::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TOrvekView::SpeedButton3Click);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &TOrvekView::SpeedButton3Click);

    FormCreate();
}

void TOrvekView::FormCreate() {
    const std::string& encryptDir = State().settings.encryptDir;
    SetDirectory(encryptDir.empty() ? State().startup.programDir : encryptDir);
    for (int c = 0; c < 7; ++c) {
        StringGrid1->setHorizontalHeaderItem(c, new QTableWidgetItem(Q(kColumnTitles[c])));
        StringGrid1->setColumnWidth(c, kColumnWidths[c]);
    }
    State().viewer.viewerRecipientFilter = kAllRecipients;
}

void TOrvekView::ShowWithFilters(const std::string& filterList, QObject* opener) {
    opener_ = opener;
    FilterComboBox1->clear();
    for (const FileFilter& f : ParseFilterList(filterList)) {
        FilterComboBox1->addItem(Q(f.description), Q(f.mask));
    }
    FilterComboBox1->setCurrentIndex(0);
    mask_ = FilterComboBox1->currentData().toString();
    FillFileList();
    show();
    raise();
    activateWindow();
}

std::string TOrvekView::Directory() const { return navigator_->Directory(); }

void TOrvekView::SetDirectory(const std::string& path) { navigator_->SetDirectory(path); }

void TOrvekView::FormActivate() {
    State().startup.startupFile.clear();
    Refresh();
}

void TOrvekView::FormClose() { State().viewer.viewerRecipientFilter = kAllRecipients; }

void TOrvekView::FillFileList() {
    FileListBox1->clear();
    QDir dir(Q(Directory()));
    dir.setNameFilters(mask_.split(';', Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    FileListBox1->addItems(dir.entryList());
}

void TOrvekView::ClearGrid() { StringGrid1->setRowCount(0); }

void TOrvekView::Refresh() {
    // The folder is read anew, so files made since the last look show too.
    FillFileList();
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(FileListBox1->count()));
    for (int i = 0; i < FileListBox1->count(); ++i) names.push_back(S(FileListBox1->item(i)->text()));
    const std::vector<ViewerRow> rows =
        ListContainers(Directory(), names, State().viewer.viewerRecipientFilter);

    // Exactly the listed rows: nothing of an earlier, longer list stays below them.
    StringGrid1->setUpdatesEnabled(false);
    StringGrid1->clearContents();
    StringGrid1->setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const ViewerRow& row : rows) {
        const std::string* values[] = {&row.fileName, &row.sourceName, &row.title, &row.fromName,
                                       &row.toName,   &row.createdDate, &row.createdTime};
        for (int c = 0; c < 7; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem(Q(*values[c])));
        ++r;
    }
    StringGrid1->setUpdatesEnabled(true);
}

void TOrvekView::SpeedButton1Click() { Refresh(); }

void TOrvekView::FilterComboBox1Change() {
    mask_ = FilterComboBox1->currentData().toString();
    Refresh();
}

void TOrvekView::DirectoryListBox1Change() {
    // The grid is filled again by the next display, filter change or activation.
    ClearGrid();
    FillFileList();
}

void TOrvekView::DriveComboBox1Change() {
    const std::string drive = navigator_->ChosenDrive();
    if (!IsReadableDrive(drive)) {
        forms_.seam.Message(UnreadableDriveMessage(drive), kCaptionError, PromptIcon::Exclamation);
        navigator_->ShowCurrentDrive();
        return;
    }
    navigator_->SetDirectory(drive);
}

void TOrvekView::StringGrid1DblClick() {
    if (State().viewer.viewerPickMode != 1) return;
    const int row = StringGrid1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? StringGrid1->item(row, 0) : nullptr;
    if (!item || item->text().isEmpty()) return;
    State().startup.startupFile = JoinDirectory(Directory(), S(item->text()));
    hide();
    emit FilePicked();
}

void TOrvekView::SpeedButton3Click() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }

void TOrvekView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TOrvekView::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

}  // namespace orvekan
