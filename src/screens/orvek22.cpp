#include "screens/orvek22.h"

#include "store/program_state.h"

namespace orvekan {

// Opens in the program's own folder (`HomeDir`), where received files are usually kept.
TOrvek22::TOrvek22(UiSeam& seam)
    : BatchSelectionWindow(seam, {"Orvek22", "複数ﾌｧｲﾙの選択（復号化）", kFilter, kHelpContext,
                                  State().settings.homeDir}) {}

}  // namespace orvekan
