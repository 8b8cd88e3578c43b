// The grid of the encrypted-file viewer as a table model: the listed rows, filled in batches,
// sortable by any column (the date columns by the real date and time, not by their text).
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "screens/viewer_rows.h"

namespace orvekan {

class ViewerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    static constexpr int kDateColumn = 5;
    static constexpr int kTimeColumn = 6;

    explicit ViewerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Column -1 puts the rows back in the order they were listed.
    void sort(int column, Qt::SortOrder order) override;

    void Clear();
    // Rows read after those already shown; they stay below them until the next sort.
    void Append(std::vector<ViewerRow>&& rows);
    // A whole new list, sorted as the grid is.
    void Replace(std::vector<ViewerRow>&& rows);
    // Sorts again by the column in force (after the last batch).
    void Resort();

    const ViewerRow& Row(int row) const { return rows_.at(static_cast<size_t>(row)).row; }
    // The row showing the file `name`, or -1.
    int FindFile(const std::string& name) const;
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }

private:
    struct Entry {
        ViewerRow row;
        size_t listed;     // place in the listing
        int64_t created;   // CreatedSortKey
        int64_t timeOnly;  // the time of day alone
    };
    Entry MakeEntry(ViewerRow&& row);
    void SortEntries();

    std::vector<Entry> rows_;
    size_t listedCount_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// The text of `row` in grid column `column`.
const std::string& ViewerCell(const ViewerRow& row, int column);

}  // namespace orvekan
