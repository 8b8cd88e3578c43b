#include "screens/forms.h"

#include "screens/about_box.h"
#include "screens/add_book.h"
#include "screens/age_identity_dialog.h"
#include "screens/orvek1.h"
#include "screens/orvek12.h"
#include "screens/orvek2.h"
#include "screens/orvek22.h"
#include "screens/orvek_dir.h"
#include "screens/orvek_pass.h"
#include "screens/orvek_setd.h"
#include "screens/orvek_shu.h"
#include "screens/orvek_sign.h"
#include "screens/orvek_view.h"
#include "screens/orvekan_main.h"

namespace orvekan {

Forms::Forms(UiSeam& s, const std::vector<std::string>& args) : seam(s) {
    Orvekan = std::make_unique<TOrvekan>(*this, args);
    Orvek1 = std::make_unique<TOrvek1>(*this);
    Orvek2 = std::make_unique<TOrvek2>(*this);
    Orvek12 = std::make_unique<TOrvek12>(seam);
    Orvek22 = std::make_unique<TOrvek22>(seam);
    OrvekView = std::make_unique<TOrvekView>(*this);
    AboutBox = new TAboutBox(Orvekan.get());
    // The shredder is the last file-picking screen made: files dropped on the launcher land
    // in its list.
    Orvekshu = std::make_unique<TOrvekshu>(*this);
    AddBook = std::make_unique<TAddBook>(*this);
    OrvekPass = new TOrvekPass(*this, Orvekan.get());
    orveksetd = new Torveksetd(*this, Orvekan.get());
    orvekdir = new Torvekdir(*this, Orvekan.get());
    orveksign = new Torveksign(*this, Orvekan.get());
    AgeIdentity = new TAgeIdentityDialog(seam, Orvekan.get());
    // The mail editor, its dialogs, the send command dialog and the send confirmation follow.
}

Forms::~Forms() {
    OrvekView.reset();
    Orvek22.reset();
    Orvek12.reset();
    Orvekshu.reset();
    Orvek2.reset();
    Orvek1.reset();
    AddBook.reset();
    Orvekan.reset();  // and the dialogs it owns
}

}  // namespace orvekan
