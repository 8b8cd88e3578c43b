#include "screens/orvek22.h"

#include <QDir>

#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {

// Opens in the folder containers are written to (`EncryptDir`), where they are usually kept.
TOrvek22::TOrvek22(UiSeam& seam)
    : BatchSelectionWindow(seam, {"Orvek22", "複数ﾌｧｲﾙの選択（復号化）", kFilter, kHelpContext,
                                  ContainerFolder()}) {}

std::string ContainerFolder() {
    const Settings& s = State().settings;
    if (!s.encryptDir.empty()) return s.encryptDir;
    return S(QDir::homePath());
}

}  // namespace orvekan
