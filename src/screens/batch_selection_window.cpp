/*
 * A top-level window that holds one file-picking panel at its origin, with the window sized to the
 * panel. F1 opens the help context given in the setup. OpenFor moves the panel to the folder of
 * the calling screen's file, when that folder is not empty, before bringing the window forward.
 */
#include "screens/batch_selection_window.h"

#include <QKeySequence>
#include <QShortcut>

#include "screens/file_picking_panel.h"
#include "screens/selected_files.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"

namespace orvekan {

BatchSelectionWindow::BatchSelectionWindow(UiSeam& seam, const Setup& setup)
    : QWidget(nullptr, Qt::Window), helpContext(setup.helpContext), seam_(seam) {
    setObjectName(setup.objectName);
    setWindowTitle(Q(setup.caption));
    Panel = new FilePickingPanel(seam, setup.filterList, this);
    Panel->move(0, 0);
    setFixedSize(Panel->size());
    // The panel fills the window, so files dropped anywhere on it reach the list.
    Panel->SetDirectory(setup.startDirectory);

    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this,
            [this] { seam_.Help(HelpCommand::Context, helpContext); });
}

void BatchSelectionWindow::OpenFor(const std::string& currentInput) {
    const std::string folder = PickerFolder(currentInput, {});
    // An empty folder from PickerFolder leaves the panel in the folder the person last used.
    if (!folder.empty()) Panel->SetDirectory(folder);
    show();
    raise();
    activateWindow();
}

}  // namespace orvekan
