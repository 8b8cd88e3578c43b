#include "screens/orvek12.h"

namespace orvekan {

// Opens at the root of the file system.
TOrvek12::TOrvek12(UiSeam& seam)
    : BatchSelectionWindow(seam, {"Orvek12", "複数ﾌｧｲﾙの選択（暗号化）", kFilter, kHelpContext, "/"}) {}

}  // namespace orvekan
