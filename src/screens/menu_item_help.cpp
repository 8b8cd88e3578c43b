/*
 * Lets F1 in an open menu ask for help. A per-item context is stored as a dynamic property on the
 * action, and an event filter installed on the menu reads it for the highlighted action. When
 * there is none, it falls back to the window context given when the filter was installed.
 */
#include "screens/menu_item_help.h"

#include <QKeyEvent>
#include <QVariant>

namespace orvekan {
namespace {

constexpr const char* kHelpContextProperty = "orvekanHelpContext";

class MenuItemHelpFilter : public QObject {
public:
    MenuItemHelpFilter(QMenu* menu, int windowContext, UiSeam& seam)
        : QObject(menu), menu_(menu), windowContext_(windowContext), seam_(seam) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != menu_ || event->type() != QEvent::KeyPress) return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::HelpContents)) return false;
        int context = windowContext_;
        // With no highlighted item, or one without the property, the window context stays.
        if (QAction* item = menu_->activeAction()) {
            const QVariant own = item->property(kHelpContextProperty);
            if (own.isValid()) context = own.toInt();
        }
        menu_->close();
        seam_.Help(HelpCommand::Context, context);
        return true;
    }

private:
    QMenu* menu_;
    int windowContext_;
    UiSeam& seam_;
};

}  // namespace

void SetMenuItemHelpContext(QAction* item, int context) {
    item->setProperty(kHelpContextProperty, context);
}

void EnableMenuItemHelp(QMenu* menu, int windowContext, UiSeam& seam) {
    menu->installEventFilter(new MenuItemHelpFilter(menu, windowContext, seam));
}

}  // namespace orvekan
