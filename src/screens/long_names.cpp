/*
 * Installs two helpers on item views. The first is a viewport event filter that answers tooltip
 * requests with the item's tooltip text, or with its display text when that is empty. The second
 * is a list delegate that stretches each item to the viewport width, indents it by its kIndentRole
 * level and supplies a fallback icon. ShowLongNamesWhole turns on middle eliding and adds the
 * filter. FitListItems adds the delegate, uniform sizes and Adjust resizing, then calls
 * ShowLongNamesWhole. Both helpers are parented to the view they serve, so they go with it.
 */
#include "screens/long_names.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QListView>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <utility>

namespace orvekan {
namespace {

// Example: level 2 in kIndentRole moves the item's painting 24 pixels to the right.
constexpr int kIndentStep = 12;  // pixels per level

class WholeTextTip : public QObject {
public:
    explicit WholeTextTip(QAbstractItemView* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every other event passes on to the viewport unchanged.
        if (event->type() != QEvent::ToolTip || watched != view_->viewport()) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = view_->indexAt(help->pos());
        QString text = index.data(Qt::ToolTipRole).toString();
        if (text.isEmpty()) text = index.data(Qt::DisplayRole).toString();
        // Over empty space below the last row the index is invalid, so both lookups give empty
        // text and any tip already showing is hidden.
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Passing the item's rect keeps the tip up only while the mouse stays over that item.
            QToolTip::showText(help->globalPos(), text, view_->viewport(), view_->visualRect(index));
        }
        // Returning true in both branches keeps the view's own tooltip handling from running as
        // well.
        return true;
    }

private:
    QAbstractItemView* view_;
};

class FittedItemDelegate : public QStyledItemDelegate {
public:
    FittedItemDelegate(QListView* list, QIcon icon)
        : QStyledItemDelegate(list), list_(list), icon_(std::move(icon)) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int width = list_->viewport()->width();
        // Before the viewport has a width the base hint is kept, so the item is not made zero
        // wide.
        if (width > 0) size.setWidth(width);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves, so the text area shrinks by the indent and elides sooner; an
        // index without the role gives level 0.
        const int indent = index.data(kIndentRole).toInt() * kIndentStep;
        shifted.rect.adjust(indent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Items with a decoration of their own keep it.
        if (!icon_.isNull() && !index.data(Qt::DecorationRole).isValid()) {
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = icon_;
            option->decorationSize = list_->iconSize().isValid() ? list_->iconSize() : QSize(16, 16);
        }
    }

private:
    QListView* list_;
    QIcon icon_;
};

}  // namespace

void ShowLongNamesWhole(QAbstractItemView* view) {
    view->setTextElideMode(Qt::ElideMiddle);
    view->viewport()->installEventFilter(new WholeTextTip(view));
}

void FitListItems(QListView* list, const QIcon& icon) {
    list->setItemDelegate(new FittedItemDelegate(list, icon));
    list->setUniformItemSizes(true);
    // Adjust lays the items out again on resize, so sizeHint picks up the new viewport width.
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShowLongNamesWhole(list);
}

}  // namespace orvekan
