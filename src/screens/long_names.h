// Long names in the lists and grids: a name too wide for its column is cut in the middle, so
// two names that differ only at their end can still be told apart, and the tooltip shows it
// whole.
#pragma once

#include <QIcon>
#include <Qt>

class QAbstractItemView;
class QListView;

namespace orvekan {

// Items of a list shown this many levels deep (an int in this role) are indented.
inline constexpr int kIndentRole = Qt::UserRole + 1;

// Cuts long texts of `view` in the middle and shows the whole text of the item under the
// mouse as its tooltip.
void ShowLongNamesWhole(QAbstractItemView* view);

// For a one-column list: every item as wide as the list, so a long name is cut in the middle
// rather than pushed out of sight, all items one height (which also keeps long lists quick),
// the indent of `kIndentRole`, and `icon` for the items without one of their own. Includes
// ShowLongNamesWhole.
void FitListItems(QListView* list, const QIcon& icon = QIcon());

}  // namespace orvekan
