// "複数ﾌｧｲﾙの選択（復号化）": the batch of containers for the decryption screen.
#pragma once

#include <string>

#include "screens/batch_selection_window.h"

namespace orvekan {

// Where containers are looked for first: the folder they are written to (`EncryptDir`), or
// the person's home folder when none is set.
std::string ContainerFolder();

class TOrvek22 : public BatchSelectionWindow {
    Q_OBJECT
public:
    explicit TOrvek22(UiSeam& seam);

    static constexpr int kHelpContext = 240;
    static constexpr const char* kFilter =
        "暗号化ﾌｧｲﾙ(*.CRY)|*.CRY|ﾃｷｽﾄ･ﾌｧｲﾙ(*.TXT)|*.TXT|すべてのﾌｧｲﾙ (*.*)|*.*";
};

}  // namespace orvekan
