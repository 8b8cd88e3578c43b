// Every window of the program, created once at start-up in a fixed order and alive for the whole
// run. Windows reach one another through this set, as they reach the program-wide values
// through `State()`.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace orvekan {

class UiSeam;
class TOrvekan;
class TOrvek2;
class TOrvekshu;
class TAboutBox;
class TAgeIdentityDialog;
class TAddBook;
class TOrvekPass;
class Torveksetd;
class Torvekdir;
class Torveksign;
class TOrvek1;
class TOrvek12;
class TOrvek22;
class TOrvekView;

class Forms {
public:
    // Creates the windows in the start-up order: the launcher first (its create step prepares
    // the paths and loads the settings, which every later window starts from), then the version
    // box, the address book, the password dialog, the directory settings, the directory browse
    // dialog and the signing dialog. `args` are the command-line arguments after the program
    // name.
    Forms(UiSeam& seam, const std::vector<std::string>& args);
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    UiSeam& seam;

    // The launcher owns the dialogs (they are its children); the address book stands alone.
    std::unique_ptr<TOrvekan> Orvekan;
    std::unique_ptr<TOrvek2> Orvek2;
    TAboutBox* AboutBox = nullptr;
    std::unique_ptr<TOrvekshu> Orvekshu;
    std::unique_ptr<TAddBook> AddBook;
    TOrvekPass* OrvekPass = nullptr;
    Torveksetd* orveksetd = nullptr;
    Torvekdir* orvekdir = nullptr;
    Torveksign* orveksign = nullptr;
    TAgeIdentityDialog* AgeIdentity = nullptr;  // "age の鍵"
    // The working screens, the batch selection windows and the viewer stand alone.
    std::unique_ptr<TOrvek1> Orvek1;
    std::unique_ptr<TOrvek12> Orvek12;
    std::unique_ptr<TOrvek22> Orvek22;
    std::unique_ptr<TOrvekView> OrvekView;
    // The mail editor and the send command dialog, made with the mail windows after these.
    QWidget* OrvekMail = nullptr;
    QDialog* OrvekComd = nullptr;
};

}  // namespace orvekan
