// The launcher: six large buttons that open the working screens, a menu for the settings
// dialogs and help. Its create, activate and close steps carry the start-up, the first-start
// set-up and the end of the run.
#pragma once

#include <QMainWindow>
#include <string>
#include <vector>

#include "screens/window_logic.h"

class QAction;
class QFrame;
class QMenu;
class QPushButton;

namespace orvekan {

class Forms;

class TOrvekan : public QMainWindow {
    Q_OBJECT
public:
    TOrvekan(Forms& forms, const std::vector<std::string>& args);

    void FormCreate(const std::vector<std::string>& args);
    void FormActivate();
    void FormClose();

    void BitBtn1Click();  // encryption screen
    void BitBtn2Click();  // decryption screen
    void BitBtn3Click();  // shredder
    void BitBtn4Click();  // viewer
    void BitBtn5Click();  // address book
    void BitBtn6Click();  // mail editor
    void D1Click();       // directory settings
    void P1Click();       // own public password
    void K2Click();       // send command
    void G1Click();       // the age identity
    void KC1Click();      // help contents
    void KS1Click();      // keyword search
    void KH2Click();      // help on help
    void KA1Click();      // version information

    // The mail editor and the send command dialog exist: their button and menu item work.
    void MailWindowsReady();
    // A file handed over by a second start of the program (empty: none). It is taken as the
    // command-line file is at the start: classified, and the matching screen opened.
    bool CanTakeHandedFile() const;
    void TakeHandedFile(const std::string& path);

    // True once the close step ran (the program ends with it).
    bool Closed() const { return closed_; }
    // The screen the command-line file asked for at the last activation (for tests).
    StartupScreen LastStartupScreen() const { return lastStartupScreen_; }

    QPushButton* BitBtn1;  // encryption
    QPushButton* BitBtn2;  // decryption
    QPushButton* BitBtn3;  // shredder
    QPushButton* BitBtn4;  // viewer
    QPushButton* BitBtn5;  // address book
    QPushButton* BitBtn6;  // mail editor
    QFrame* Shapes[6];
    QMenu* K1;     // menu "設定"
    QAction* D1;   // directories
    QAction* P1;   // password
    QAction* K2;   // send command
    QAction* G1;   // the age identity
    QMenu* KH1;    // menu "ヘルプ"
    QAction* KC1;  // help: contents
    QAction* KS1;  // help: keyword search
    QAction* KH2;  // help: how to use the help
    QAction* KA1;  // help: version information

    static constexpr int kHelpContext = 100;
    // The viewer's file-type list, all files first.
    static constexpr const char* kViewerFilter =
        "すべてのﾌｧｲﾙ (*.*)|*.*|暗号化ﾌｧｲﾙ１ (*.cry)|*.cry|暗号化ﾌｧｲﾙ２ (*.txt)|*.txt";

signals:
    void LauncherClosed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OpenStartupScreen(StartupScreen screen);
    void RefreshScreenDirectories();
    void ShowScreen(QWidget& screen);

    Forms& forms_;
    bool activating_ = false;
    bool closed_ = false;
    StartupScreen lastStartupScreen_ = StartupScreen::None;
};

}  // namespace orvekan
