#include "screens/orvek12.h"

#include <QDir>

#include "screens/widget_support.h"

namespace orvekan {

// Opens in the person's home folder, where their own files are.
TOrvek12::TOrvek12(UiSeam& seam)
    : BatchSelectionWindow(seam, {"Orvek12", "複数ﾌｧｲﾙの選択（暗号化）", kFilter, kHelpContext,
                                  S(QDir::homePath())}) {}

}  // namespace orvekan
