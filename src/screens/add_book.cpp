/*
 * Runs the address book window: a grid of the book's entries with an extra age recipient column, a
 * row of edit fields shown only while adding or changing, and the tool buttons. The address book
 * and the age recipient book are loaded at creation and written back on close when changed.
 * editMode_ (0 idle, 1 adding, 2 changing), editRow_ and appendedRow_ tie the edit fields to a
 * grid row. Adding may append a blank row, committing rebuilds the grid from the book, and
 * deleting keeps an open added row. A double click copies the chosen entry into the shared program
 * state.
 */
#include "screens/add_book.h"

#include <algorithm>

#include <QShowEvent>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/age_keys.h"
#include "screens/forms.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {

TAddBook::TAddBook(Forms& forms) : QWidget(nullptr, Qt::Window), forms_(forms) {
    setObjectName("AddBook");
    setWindowTitle(Q("アドレス帳"));

    auto tool = [this](const char* name, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(Q(hint));
        b->setToolTip(Q(hint));
        b->setMinimumSize(64, 26);
        return b;
    };
    SpeedButton1 = tool("SpeedButton1", "追加");
    SpeedButton4 = tool("SpeedButton4", "変更");
    SpeedButton5 = tool("SpeedButton5", "削除");
    SpeedButton3 = tool("SpeedButton3", "ヘルプ");
    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    tools->addWidget(SpeedButton1);
    tools->addWidget(SpeedButton4);
    tools->addWidget(SpeedButton5);
    tools->addSpacing(16);
    tools->addWidget(SpeedButton3);
    tools->addStretch();

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    // Six columns: the five address fields, then the age recipient column at kAgeColumn.
    StringGrid1->setColumnCount(6);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. Every change goes through the edit fields and the commit
    // step, so the grid only ever shows what the book holds.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->horizontalHeader()->setStretchLastSection(false);
    // The fixed-pitch face keeps an 8-character public password inside its 64-pixel column.
    StringGrid1->setFont(QFont(Q("ＭＳ ゴシック"), 9));
    StringGrid1->setTextElideMode(Qt::ElideNone);

    // Each edit field takes its column's width and that field's byte limit and kind, so the edit
    // row lines up under the grid and cannot hold more than the store accepts.
    auto edit = [this](const char* name, int column, FieldKind kind) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setFixedWidth(kColumnWidths[column]);
        LimitField(e, kAddressFieldLimits[column], kind);
        return e;
    };
    Edit1 = edit("Edit1", 0, FieldKind::Text);
    Edit2 = edit("Edit2", 1, FieldKind::Ascii);
    Edit3 = edit("Edit3", 2, FieldKind::TextNoIme);
    Edit4 = edit("Edit4", 3, FieldKind::TextNoIme);
    Edit5 = edit("Edit5", 4, FieldKind::TextNoIme);
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName("Edit6");
    Edit6->setFixedWidth(kColumnWidths[kAgeColumn]);
    Edit6->setPlaceholderText(Q("age1..."));
    // The age recipient field takes only ASCII and is capped at 100 characters. Its content is
    // checked later, at commit, by AgeFieldProblem.
    LimitField(Edit6, 100, FieldKind::Ascii);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName("SpeedButton2");
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton2->setAccessibleName(Q("確定"));
    auto* edits = new QHBoxLayout;
    edits->setSpacing(0);
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                       static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4),
                       static_cast<QWidget*>(Edit5), static_cast<QWidget*>(Edit6),
                       static_cast<QWidget*>(SpeedButton2)}) {
        edits->addWidget(w);
    }
    edits->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(tools);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(edits);

    connect(SpeedButton1, &QToolButton::clicked, this, &TAddBook::SpeedButton1Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TAddBook::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TAddBook::SpeedButton5Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TAddBook::SpeedButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TAddBook::SpeedButton2Click);
    // Enter in an entry field commits the edit, as the commit button does.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}) {
        connect(e, &QLineEdit::returnPressed, this, &TAddBook::SpeedButton2Click);
    }
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) {
                // The clicked row is made current first, because StringGrid1DblClick reads the
                // current row rather than the clicked one.
                SelectRow(row);
                StringGrid1DblClick();
            });

    // Room for the five columns and the grid's frame and scroll bar.
    int width = 0;
    for (int w : kColumnWidths) width += w;
    resize(width + 48, 380);

    FormCreate();
}

void TAddBook::FormCreate() {
    QStringList titles;
    for (std::string_view t : kAddressColumnTitles) titles << Q(t);
    titles << Q("age 受取人");
    StringGrid1->setHorizontalHeaderLabels(titles);
    for (int c = 0; c <= kAgeColumn; ++c) StringGrid1->setColumnWidth(c, kColumnWidths[c]);
    // The window starts idle, with the edit fields hidden further below.
    editMode_ = 0;
    AddressBookPickState& picks = State().addressBook;
    // Each creation starts with no picked name or public password in the shared state.
    picks.pickedName.clear();
    picks.pickedPublicPassword.clear();
    // A file that cannot be read leaves an empty book; the close step then refuses to replace
    // a file it did not read in whole.
    book_.Load(AddressBookPath(State().settings.homeDir));
    // Like the address book, an age book that cannot be read in whole is never written over.
    ageBook_.Load(AgeRecipientBookPath(State().settings.homeDir));
    // Nothing has been edited yet, so only edits made in this window can cause the age book to be
    // written.
    ageChanged_ = false;
    FillGrid();
    ShowEditFields(false);
}

void TAddBook::FillGrid() {
    const auto& entries = book_.Entries();
    // An empty book still shows one empty row under the titles.
    const int rows = entries.empty() ? 1 : static_cast<int>(entries.size());
    StringGrid1->clearContents();
    StringGrid1->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // Rows past the entries, such as an empty book's placeholder, are filled from an empty
        // entry. Every cell therefore gets an item.
        AddressEntry e = r < static_cast<int>(entries.size()) ? entries[r] : AddressEntry{};
        const std::string* fields[] = {&e.name, &e.publicPassword, &e.phone, &e.mailAddress,
                                       &e.other};
        for (int c = 0; c < 5; ++c) {
            StringGrid1->setItem(r, c, new QTableWidgetItem(Q(*fields[c])));
        }
        // The age book is keyed by name, so an unnamed entry gets an empty age cell.
        const std::string age = e.name.empty() ? std::string() : ageBook_.Find(e.name).value_or("");
        auto* ageCell = new QTableWidgetItem(Q(age));
        ageCell->setToolTip(Q(age));
        StringGrid1->setItem(r, kAgeColumn, ageCell);
    }
    // Rebuilding drops any row appended for a new entry, so the flag is reset with it.
    appendedRow_ = false;
}

std::vector<AddressEntry> TAddBook::GridEntries() const {
    std::vector<AddressEntry> rows;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        auto cell = [&](int c) {
            QTableWidgetItem* item = StringGrid1->item(r, c);
            return item ? S(item->text()) : std::string();
        };
        rows.push_back({cell(0), cell(1), cell(2), cell(3), cell(4)});
    }
    return rows;
}

void TAddBook::SelectRow(int row) {
    if (row < 0 || row >= StringGrid1->rowCount()) return;
    StringGrid1->setCurrentCell(row, 0);
    StringGrid1->selectRow(row);
}

int TAddBook::SelectedRow() const {
    const int row = StringGrid1->currentRow();
    // With no current row, row 0 is returned, so callers always get an index. That index can still
    // be the appended row or the empty book's placeholder.
    return row < 0 ? 0 : row;
}

void TAddBook::ShowEditFields(bool show) {
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                       static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4),
                       static_cast<QWidget*>(Edit5), static_cast<QWidget*>(Edit6),
                       static_cast<QWidget*>(SpeedButton2)}) {
        w->setVisible(show);
    }
}

void TAddBook::ClearEditFields() {
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}) e->clear();
}

AddressEntry TAddBook::EditedEntry() const {
    return {S(Edit1->text()), S(Edit2->text()), S(Edit3->text()), S(Edit4->text()),
            S(Edit5->text())};
}

void TAddBook::FormActivate() { SelectRow(0); }

void TAddBook::SpeedButton1Click() {
    // A full book is refused before any row is added or any field shown.
    if (book_.Full()) {
        forms_.seam.Message(std::string(kAddressBookFullMessage), kCaptionError,
                            PromptIcon::Question);
        return;
    }
    // A second press while adding keeps the row already made for the new entry.
    if (editMode_ == 1 && appendedRow_) {
        Edit1->setFocus();
        return;
    }
    // Any other leftover appended row is removed before a new one is made, so at most one exists.
    if (appendedRow_) {
        StringGrid1->removeRow(StringGrid1->rowCount() - 1);
        appendedRow_ = false;
    }
    ShowEditFields(true);
    Edit1->setFocus();
    // An empty book already shows its placeholder row, which becomes the new entry's row.
    // Otherwise a blank row with an item in every column is appended and selected.
    if (book_.HasEntries()) {
        const int row = StringGrid1->rowCount();
        StringGrid1->insertRow(row);
        for (int c = 0; c <= kAgeColumn; ++c) StringGrid1->setItem(row, c, new QTableWidgetItem);
        appendedRow_ = true;
        SelectRow(row);
    }
    // Either way the entry being added belongs to the last row.
    editRow_ = StringGrid1->rowCount() - 1;
    editMode_ = 1;
}

void TAddBook::SpeedButton4Click() {
    // Switching from adding to changing drops the blank row of the entry being added.
    if (appendedRow_) {
        StringGrid1->removeRow(StringGrid1->rowCount() - 1);
        appendedRow_ = false;
    }
    ShowEditFields(true);
    Edit1->setFocus();
    editRow_ = 0;
    if (book_.HasEntries()) {
        // The current row is clamped to the last entry. For example, with 3 entries and row 3
        // current, editRow_ becomes 2.
        editRow_ = std::min(SelectedRow(), static_cast<int>(book_.Size()) - 1);
        SelectRow(editRow_);
        const AddressEntry& e = book_.Entries()[static_cast<size_t>(editRow_)];
        Edit1->setText(Q(e.name));
        Edit2->setText(Q(e.publicPassword));
        Edit3->setText(Q(e.phone));
        Edit4->setText(Q(e.mailAddress));
        Edit5->setText(Q(e.other));
        Edit6->setText(Q(e.name.empty() ? std::string() : ageBook_.Find(e.name).value_or("")));
        // The cursor is moved to the start so the beginning of a long recipient shows in the
        // narrow field.
        Edit6->setCursorPosition(0);
    }
    editMode_ = 2;
}

void TAddBook::SpeedButton2Click() {
    const AddressEntry entry = EditedEntry();
    // An edit with every field empty acts as a cancel: nothing is stored, and any appended row is
    // dropped.
    if (!entry.IsEmpty()) {
        // A "," would split the field at the next load: say so and keep the edit open.
        if (auto why = CheckAddressEntry(entry)) {
            forms_.seam.Message(*why, kCaptionError, PromptIcon::Exclamation);
            Edit1->setFocus();
            return;
        }
        // The age field is checked only after the address fields pass, and focus goes to the field
        // at fault while the edit stays open.
        if (auto why = AgeFieldProblem(entry.name)) {
            forms_.seam.Message(*why, kCaptionError, PromptIcon::Exclamation);
            Edit6->setFocus();
            return;
        }
        // Only a non-negative `at` counts as stored. It then holds the entry's row, which is used
        // for the age commit and the selection below.
        int at = kAddressEditEmpty;
        std::string oldName;
        if (editMode_ == 2) {
            if (editRow_ >= 0 && static_cast<size_t>(editRow_) < book_.Size()) {
                oldName = book_.Entries()[static_cast<size_t>(editRow_)].name;
            }
            // An entry as it was stays as it was: only its age recipient changed, and
            // "addbook.csv" is not written again for that.
            const bool same = !oldName.empty() && book_.Entries()[static_cast<size_t>(editRow_)] == entry;
            at = same ? editRow_ : book_.Change(static_cast<size_t>(editRow_), entry);
        } else {
            at = book_.Add(entry);
        }
        // The age recipient is committed only once the book has taken the entry, and before
        // FillGrid, so the rebuilt grid shows the new recipient.
        if (at >= 0) CommitAgeRecipient(oldName, entry.name);
        if (at == kAddressBookFull) {
            forms_.seam.Message(std::string(kAddressBookFullMessage), kCaptionError,
                                PromptIcon::Question);
        }
        FillGrid();
        // FillGrid recreated every row, so the stored row is selected again.
        if (at >= 0) SelectRow(at);
    } else if (appendedRow_) {
        StringGrid1->removeRow(StringGrid1->rowCount() - 1);
        appendedRow_ = false;
    }
    // After a commit attempt or an empty cancel, the edit row closes and the window returns to
    // idle.
    ClearEditFields();
    ShowEditFields(false);
    editMode_ = 0;
    StringGrid1->setFocus();
}

void TAddBook::SpeedButton5Click() {
    // The last remaining entry cannot be deleted, and neither can an empty book's placeholder.
    if (book_.Size() <= 1) return;
    const int row = SelectedRow();
    if (row >= static_cast<int>(book_.Size())) return;  // the row made for a new entry
    const std::string question = DeleteQuestion(book_.Entries()[static_cast<size_t>(row)].name);
    if (forms_.seam.Message(question, kCaptionConfirm, PromptIcon::Question,
                            PromptButtons::OkCancel) != PromptAnswer::Ok) {
        return;
    }
    // Whether an entry was being added is read now, because FillGrid below clears appendedRow_.
    const bool adding = appendedRow_;
    // The name is held as its own string, because the entry it comes from is removed next.
    const std::string name = book_.Entries()[static_cast<size_t>(row)].name;
    book_.Remove(static_cast<size_t>(row));
    // The age recipient goes with the last entry of its name.
    const auto& rest = book_.Entries();
    if (std::none_of(rest.begin(), rest.end(), [&](const AddressEntry& e) { return e.name == name; })) {
        // Remove is evaluated first, so it always runs, and `||` keeps ageChanged_ true once it
        // has been set.
        ageChanged_ = ageBook_.Remove(name) || ageChanged_;
    }
    FillGrid();
    if (adding) {
        // Keep the row of the entry being added.
        const int last = StringGrid1->rowCount();
        StringGrid1->insertRow(last);
        for (int c = 0; c <= kAgeColumn; ++c) StringGrid1->setItem(last, c, new QTableWidgetItem);
        appendedRow_ = true;
    }
    // The selection stays at the deleted row's position, clamped to the new last entry. For
    // example, deleting row 4 of 5 selects row 3.
    SelectRow(std::min(row, static_cast<int>(book_.Size()) - 1));
}

void TAddBook::SpeedButton3Click() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }

void TAddBook::StringGrid1DblClick() {
    AddressBookPickState& picks = State().addressBook;
    // Nothing is picked while addressBookPicks is zero.
    if (picks.addressBookPicks == 0) return;
    const int row = SelectedRow();
    AddressEntry e;
    // A row past the entries, such as the appended or placeholder row, picks an empty entry. That
    // clears the picks and keeps the window open.
    if (row < static_cast<int>(book_.Size())) e = book_.Entries()[static_cast<size_t>(row)];
    picks.pickedName = e.name;
    picks.pickedPublicPassword = e.publicPassword;
    picks.pickedMailAddress = e.mailAddress;
    // hide() does not send a close event, so the window keeps its loaded books and skips the write
    // that closing performs.
    if (!e.name.empty()) hide();
}

void TAddBook::WriteIfChanged() {
    std::string error;
    // The address book is written only when changed. If that write fails, the age book is still
    // written below.
    if (book_.Changed() && book_.Write(AddressBookPath(State().settings.homeDir), &error) != kAddressBookOk) {
        // The changes of this run would be lost without a word otherwise.
        forms_.seam.Message("アドレス帳を保存できませんでした。\r\n" + error, kCaptionError,
                            PromptIcon::Exclamation);
    }
    if (!ageChanged_) return;
    const std::string agePath = AgeRecipientBookPath(State().settings.homeDir);
    error.clear();
    if (ageBook_.Write(agePath, &error) != kAddressBookOk) {
        forms_.seam.Message("age の受取人を保存できませんでした。\r\n'" + agePath + "'" +
                                (error.empty() ? std::string() : "\r\n" + error),
                            kCaptionError, PromptIcon::Exclamation);
        // On failure ageChanged_ stays set, so the next close tries the write again.
        return;
    }
    ageChanged_ = false;
}

std::optional<std::string> TAddBook::AgeFieldProblem(const std::string& name) const {
    // Surrounding spaces are trimmed, so a field holding only spaces counts as empty and sets no
    // recipient.
    const std::string typed = S(Edit6->text().trimmed());
    if (typed.empty()) return std::nullopt;
    if (!ParseAgeRecipient(typed)) return "age の受取人 (age1...) ではありません。\r\n'" + typed + "'";
    // Recipients are keyed by entry name, so a valid recipient on an entry with no name is
    // refused.
    if (name.empty()) return std::string("age の受取人には名前が必要です。");
    return std::nullopt;
}

void TAddBook::CommitAgeRecipient(const std::string& oldName, const std::string& name) {
    const std::string typed = S(Edit6->text().trimmed());
    const auto& entries = book_.Entries();
    // `named` reads the book after Add or Change has applied the edit, so it sees the entry's new
    // name.
    const auto named = [&](const std::string& n) {
        return std::any_of(entries.begin(), entries.end(), [&](const AddressEntry& e) { return e.name == n; });
    };
    // A renamed entry takes its recipient along, unless another entry still has the old name.
    if (!oldName.empty() && oldName != name && !named(oldName)) {
        ageChanged_ = ageBook_.Remove(oldName) || ageChanged_;
    }
    if (name.empty()) return;
    const std::optional<std::string> before = ageBook_.Find(name);
    if (typed.empty()) {
        // Emptied in a change: the recipient goes. Left empty when adding: nothing to do.
        if (!oldName.empty()) ageChanged_ = ageBook_.Remove(name) || ageChanged_;
        return;
    }
    ageBook_.Set(name, typed);
    // Set can leave the stored value as it was. Comparing before and after keeps a retyped,
    // identical recipient from marking the age book as changed.
    if (ageBook_.Find(name) != before) ageChanged_ = true;
}

void TAddBook::FormClose() { WriteIfChanged(); }

void TAddBook::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows the program asks for select the first row. A spontaneous show keeps the current
    // selection.
    if (!event->spontaneous()) FormActivate();
}

void TAddBook::closeEvent(QCloseEvent* event) {
    FormClose();
    // The close is always accepted, even when a write failed and was reported, so unsaved changes
    // are lost at that point.
    event->accept();
}

}  // namespace orvekan
