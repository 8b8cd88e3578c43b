// F1 while a menu item is highlighted: the item's own help topic where it has one, otherwise the
// window's. An open menu holds the keyboard, so the window's own F1 shortcut never sees the key.
#pragma once

#include <QAction>
#include <QMenu>

#include "screens/ui_seam.h"

namespace orvekan {

// Gives `item` a help context of its own.
void SetMenuItemHelpContext(QAction* item, int context);

// Makes F1 in `menu` ask `seam` for the highlighted item's context, or `windowContext` for an
// item without one. The menu closes first, as it would for a chosen item.
void EnableMenuItemHelp(QMenu* menu, int windowContext, UiSeam& seam);

}  // namespace orvekan
