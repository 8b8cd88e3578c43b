#include "screens/orvek_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <chrono>

#include "screens/folder_listing.h"
#include "screens/folder_navigator.h"
#include "screens/forms.h"
#include "screens/long_names.h"
#include "screens/orvek2.h"
#include "screens/selected_files.h"
#include "screens/ui_seam.h"
#include "screens/viewer_model.h"
#include "screens/viewer_rows.h"
#include "screens/widget_support.h"
#include "store/age_identity_store.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

// Together narrower than the grid less its scroll bar, so that no column starts out of sight.
constexpr int kColumnWidths[] = {108, 104, 126, 76, 76, 80, 62};

// Rows are handed to the grid at least this often while a folder is read, so the first ones
// show at once and the window keeps answering between batches.
constexpr auto kBatchInterval = std::chrono::milliseconds(40);
constexpr size_t kMaxBatchRows = 4096;

}  // namespace

TOrvekView::~TOrvekView() { StopListing(); }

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
    StringGrid1 = Place<QTableView>(this, "StringGrid1", {192, 38, 662, 376});
    Rows = new ViewerModel(this);
    StringGrid1->setModel(Rows);
    StringGrid1->verticalHeader()->hide();
    // Long names are cut in the middle, so names that differ at their end still differ; the
    // tooltip shows them whole.
    ShowLongNamesWhole(StringGrid1);
    StringGrid1->setWordWrap(false);
    // Until a title is clicked the rows keep the order of the folder listing.
    StringGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    StringGrid1->setSortingEnabled(true);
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
    connect(StringGrid1, &QTableView::doubleClicked, this, &TOrvekView::StringGrid1DblClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TOrvekView::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TOrvekView::SpeedButton3Click);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &TOrvekView::SpeedButton3Click);

    FormCreate();
}

void TOrvekView::FormCreate() {
    const std::string& encryptDir = State().settings.encryptDir;
    SetDirectory(encryptDir.empty() ? State().startup.programDir : encryptDir);
    for (int c = 0; c < ViewerModel::kColumns; ++c) StringGrid1->setColumnWidth(c, kColumnWidths[c]);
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

void TOrvekView::Refresh() {
    const std::string directory = Directory();
    const std::string filter = State().viewer.viewerRecipientFilter;
    const std::string key = directory + '\n' + S(mask_) + '\n' + filter;
    // The same list being read already is as fresh as a new reading would be.
    if (listing_ && key == shownKey_) return;
    StopListing();
    // The folder read anew keeps what it shows until the new list is in; anything else shows
    // its rows as they come.
    const bool sameList = key == shownKey_;
    keepSelected_ = SelectedFile();
    if (!sameList) {
        Rows->Clear();
        keepSelected_.clear();
    }
    shownKey_ = key;
    listing_ = true;
    const unsigned generation = ++generation_;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancel_ = cancel;
    QStringList masks = mask_.split(';', Qt::SkipEmptyParts);
    reader_ = std::thread([this, generation, cancel, directory, filter, masks, sameList,
                           previous = memory_, programDir = State().startup.programDir] {
        // Reading headers waits mostly on the system: a reader per core keeps them all busy.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // Without an identity age files are still listed, as addressed to others.
        std::vector<AgeIdentity> own;
        ReadOwnAgeIdentities(programDir, own);
        ViewerListingRequest request{directory, MatchingFileNames(directory, masks, cancel.get()), filter,
                                     previous.get(), cancel.get(), std::min(cores, 4u), &own};
        std::vector<ViewerRow> pending;
        std::vector<ViewerRow> whole;
        auto last = std::chrono::steady_clock::now();
        auto send = [&] {
            QMetaObject::invokeMethod(
                this, [this, generation, rows = std::move(pending)]() mutable { TakeBatch(generation, std::move(rows)); },
                Qt::QueuedConnection);
            pending.clear();
            last = std::chrono::steady_clock::now();
        };
        ViewerListing listing = ListContainersInBatches(request, 1, [&](std::vector<ViewerRow>&& rows) {
            std::vector<ViewerRow>& into = sameList ? whole : pending;
            into.insert(into.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
            if (!sameList && (pending.size() >= kMaxBatchRows ||
                              std::chrono::steady_clock::now() - last >= kBatchInterval)) {
                send();
            }
        });
        if (!listing.complete) return;
        if (!pending.empty()) send();
        auto memory = std::make_shared<const ViewerMemory>(std::move(listing.memory));
        QMetaObject::invokeMethod(
            this,
            [this, generation, memory, rows = std::move(whole), read = listing.headersRead,
             sameList]() mutable {
                FinishListing(generation, memory, std::move(rows), read, sameList);
            },
            Qt::QueuedConnection);
    });
}

void TOrvekView::StopListing() {
    if (cancel_) cancel_->store(true);
    // The reader stops within one file: it checks the flag before each.
    if (reader_.joinable()) reader_.join();
    listing_ = false;
}

void TOrvekView::TakeBatch(unsigned generation, std::vector<ViewerRow>&& rows) {
    if (generation != generation_) return;
    Rows->Append(std::move(rows));
}

void TOrvekView::FinishListing(unsigned generation, std::shared_ptr<const ViewerMemory> memory,
                               std::vector<ViewerRow>&& wholeList, size_t headersRead,
                               bool replace) {
    if (generation != generation_) return;
    if (reader_.joinable()) reader_.join();
    memory_ = std::move(memory);
    headersRead_ = headersRead;
    if (replace) {
        // Exactly the listed rows: nothing of an earlier, longer list stays below them.
        Rows->Replace(std::move(wholeList));
        if (!keepSelected_.empty()) SelectFile(keepSelected_);
    } else if (Rows->SortColumn() >= 0) {
        // The batches came in below each other; the selection follows its file.
        Rows->Resort();
    }
    keepSelected_.clear();
    listing_ = false;
    emit Listed();
}

std::string TOrvekView::SelectedFile() const {
    const QModelIndex current = StringGrid1->currentIndex();
    if (!current.isValid() || current.row() >= Rows->rowCount()) return {};
    return Rows->Row(current.row()).fileName;
}

void TOrvekView::SelectFile(const std::string& name) {
    const int row = Rows->FindFile(name);
    if (row < 0) return;
    StringGrid1->setCurrentIndex(Rows->index(row, 0));
    StringGrid1->selectRow(row);
    StringGrid1->scrollTo(Rows->index(row, 0));
}

void TOrvekView::SpeedButton1Click() { Refresh(); }

void TOrvekView::FilterComboBox1Change() {
    mask_ = FilterComboBox1->currentData().toString();
    Refresh();
}

void TOrvekView::DirectoryListBox1Change() {
    // The new folder's rows come in at once, read in the background.
    Refresh();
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
    const std::string name = SelectedFile();
    if (name.empty()) return;
    State().startup.startupFile = JoinDirectory(Directory(), name);
    if (State().viewer.viewerPickMode != 1) {
        // Outside pick mode the container opens on the decryption screen, which takes it from
        // `StartupFile` as it is activated; the viewer stays open beside it.
        TOrvek2& screen = *forms_.Orvek2;
        screen.show();
        screen.raise();
        screen.activateWindow();
        screen.FormActivate();
        return;
    }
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
