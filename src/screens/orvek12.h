// "複数ﾌｧｲﾙの選択（暗号化）": the batch of plain files for the encryption screen.
#pragma once

#include "screens/batch_selection_window.h"

namespace orvekan {

class TOrvek12 : public BatchSelectionWindow {
    Q_OBJECT
public:
    explicit TOrvek12(UiSeam& seam);

    static constexpr int kHelpContext = 230;
    static constexpr const char* kFilter =
        "すべてのﾌｧｲﾙ (*.*)|*.*|暗号化ﾌｧｲﾙ(*.CRY)|*.CRY|ﾃｷｽﾄ･ﾌｧｲﾙ(*.TXT)|*.TXT";
};

}  // namespace orvekan
