/*
 * Backs the viewer grid. Each ViewerRow is wrapped in an Entry that keeps its listing position and
 * two precomputed sort keys; MakeEntry builds these as rows arrive through Append or Replace.
 * Sorting reorders rows_ in place by the chosen column, with the listing position as the
 * tie-breaker. Resort also moves Qt's persistent indexes so that the selection follows the same
 * files. Clear and Replace reset the listing counter, so positions start again at zero.
 */
#include "screens/viewer_model.h"

#include <algorithm>

#include "screens/widget_support.h"

namespace orvekan {
namespace {

constexpr const char* kColumnTitles[] = {"ファイル名", "元のファイル名", "文書タイトル", "発信者名",
                                         "宛先名",     "作成日",         "作成時間"};

}  // namespace

const std::string& ViewerCell(const ViewerRow& row, int column) {
    switch (column) {
        case 0: return row.fileName;
        case 1: return row.sourceName;
        case 2: return row.title;
        case 3: return row.fromName;
        case 4: return row.toName;
        case 5: return row.createdDate;
        // Any column outside 0 to 5, including a negative one, reads as the creation time.
        default: return row.createdTime;
    }
}

ViewerModel::ViewerModel(QObject* parent) : QAbstractTableModel(parent) {}

int ViewerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ViewerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ViewerModel::data(const QModelIndex& index, int role) const {
    // An index past the end gets an empty value instead of reaching the bounds check in Row.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // A long name is cut in the middle in its cell; the tooltip shows it whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Display and tooltip roles return the same full text; any shortening is left to the view.
    return Q(ViewerCell(Row(index.row()), index.column()));
}

QVariant ViewerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= kColumns) return {};
    return Q(kColumnTitles[section]);
}

ViewerModel::Entry ViewerModel::MakeEntry(ViewerRow&& row) {
    // A row that already carries a key, such as the -1 set for age files, keeps it; only
    // kNotWorkedOut leads to parsing the date and time text.
    const int64_t created = row.createdKey != ViewerRow::kNotWorkedOut
                                ? row.createdKey
                                : CreatedSortKey(row.createdDate, row.createdTime);
    // timeOnly is the last six digits (hhmmss) of the key, so 20240315093000 gives 93000. When the
    // date is unusable, the time is parsed against the fixed date 2000/1/1, so the time column
    // still sorts such rows.
    const int64_t timeOnly =
        created >= 0 ? created % 1000000 : CreatedSortKey("2000/1/1", row.createdTime) % 1000000;
    // The post-increment numbers entries in arrival order, which is the order of the listing.
    return Entry{std::move(row), listedCount_++, created, timeOnly};
}

void ViewerModel::Clear() {
    beginResetModel();
    rows_.clear();
    listedCount_ = 0;
    endResetModel();
}

void ViewerModel::Append(std::vector<ViewerRow>&& rows) {
    if (rows.empty()) return;
    const int first = rowCount();
    // Appended rows go below the current ones unsorted; calling Resort after the last batch sorts
    // them in.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    for (ViewerRow& r : rows) rows_.push_back(MakeEntry(std::move(r)));
    endInsertRows();
}

void ViewerModel::Replace(std::vector<ViewerRow>&& rows) {
    beginResetModel();
    rows_.clear();
    listedCount_ = 0;
    rows_.reserve(rows.size());
    for (ViewerRow& r : rows) rows_.push_back(MakeEntry(std::move(r)));
    // Sorting inside the reset means views only ever see the sorted list.
    SortEntries();
    endResetModel();
}

void ViewerModel::sort(int column, Qt::SortOrder order) {
    // An out-of-range column becomes -1, which makes every row compare equal and so restores the
    // listing order.
    sortColumn_ = column >= 0 && column < kColumns ? column : -1;
    sortOrder_ = order;
    Resort();
}

void ViewerModel::Resort() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> listedBefore;
    listedBefore.reserve(static_cast<size_t>(before.size()));
    // Each persistent index is pinned to its entry's listing position before the sort, because the
    // row numbers are about to change.
    for (const QModelIndex& i : before) listedBefore.push_back(rows_[static_cast<size_t>(i.row())].listed);
    SortEntries();
    // The selection and the current row follow their files.
    std::vector<int> where(listedCount_, -1);
    for (size_t r = 0; r < rows_.size(); ++r) where[rows_[r].listed] = static_cast<int>(r);
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k) {
        after << index(where[listedBefore[static_cast<size_t>(k)]], before[k].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ViewerModel::SortEntries() {
    const int column = sortColumn_;
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    // -1, 0 or 1 by the sorted column alone.
    auto compare = [column](const Entry& a, const Entry& b) -> int {
        // Unreadable dates have the key -1, so they come before every real date in ascending
        // order.
        if (column == kDateColumn) return a.created < b.created ? -1 : a.created > b.created;
        if (column == kTimeColumn) return a.timeOnly < b.timeOnly ? -1 : a.timeOnly > b.timeOnly;
        if (column < 0) return 0;
        return CompareForList(ViewerCell(a.row, column), ViewerCell(b.row, column));
    };
    std::sort(rows_.begin(), rows_.end(), [&](const Entry& a, const Entry& b) {
        const int c = compare(a, b);
        // descending flips only the column comparison. Ties always fall back to ascending listing
        // order, which keeps the result the same from sort to sort even though std::sort is not
        // stable.
        if (c != 0) return descending ? c > 0 : c < 0;
        // Equal values keep the order of the listing (by file name), either way.
        return a.listed < b.listed;
    });
}

// Linear search for an exact, case-sensitive file name; the result is the row as currently
// displayed.
int ViewerModel::FindFile(const std::string& name) const {
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].row.fileName == name) return static_cast<int>(r);
    }
    return -1;
}

}  // namespace orvekan
