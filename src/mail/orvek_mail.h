// "暗号メール": the mail editor. Plain text on the left, the same mail as a text-armoured
// container on the right; its dialogs encrypt one into the other and back, and the cipher text
// can be handed to the person's own send command.
#pragma once

#include <QWidget>
#include <string>

#include "mail/mail_logic.h"
#include "screens/ui_seam.h"

class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;

namespace orvekan {

class MailForms;
class MailJob;
struct ContainerHeader;
struct BaseKey;

class TOrvekMail : public QWidget {
    Q_OBJECT
public:
    explicit TOrvekMail(MailForms& mail);

    void FormCreate();
    void FormActivate();
    void FormResize();
    void FormClose();
    // A mouse movement over the window's own surface (the gap between the panes).
    void FormMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x);

    void SpeedButton1Click();   // load plain text
    void SpeedButton2Click();   // save plain text
    void SpeedButton3Click();   // select all, plain pane
    void SpeedButton4Click();   // encrypt
    void SpeedButton5Click();   // load cipher text
    void SpeedButton6Click();   // save cipher text
    void SpeedButton7Click();   // select all, cipher pane
    void SpeedButton8Click();   // decrypt
    void SpeedButton9Click();   // help
    void SpeedButton10Click();  // font
    void SpeedButton11Click();  // send
    void SpeedButton12Click();  // mail list
    void CopyPlainClick();
    void PastePlainClick();
    void CopyCipherClick();
    void PasteCipherClick();

    // The panes' text as the mail holds it (UTF-8, LF line ends).
    std::string PlainText() const;
    std::string CipherText() const;
    // Work-file traffic of the dialogs; false after the failure was reported.
    bool SavePaneTo(QPlainTextEdit* pane, const std::string& path);
    bool LoadPaneFrom(QPlainTextEdit* pane, const std::string& path);
    // Decrypts "mailcry.txt" (already probed: `header`, `key`) into the plain pane, shows how
    // it ended and wipes both work files. The decryption runs off the window's thread; this
    // returns once it has started (or, when it cannot start, after wiping).
    void DecryptCipherFile(const ContainerHeader& header, const BaseKey& key);
    // True while the mail's encryption or decryption runs.
    bool Running() const;

    MailJob* Job;  // the runs of the editor and its dialogs

    const PaneWidths& Panes() const { return panes_; }
    // The file dialogs' start folders, as the last activation set them.
    const FileDialogRequest& OpenDialog1() const { return openDialog1_; }
    const FileDialogRequest& SaveDialog1() const { return saveDialog1_; }
    const FileDialogRequest& OpenDialog2() const { return openDialog2_; }
    const FileDialogRequest& SaveDialog2() const { return saveDialog2_; }

    QFrame* Panel5;              // the tool bar
    QToolButton* SpeedButton10;  // change the font
    QToolButton* SpeedButton9;   // help
    QFrame* Panel1;              // the plain text side
    QFrame* Panel2;              // its title bar
    QLabel* Panel2Caption;       // "平文ﾃｷｽﾄ" and the file name
    QToolButton* SpeedButton1;   // load a text
    QToolButton* SpeedButton2;   // save the text
    QToolButton* SpeedButton3;   // select all
    QToolButton* SpeedButton4;   // encrypt
    QPlainTextEdit* RichEdit1;   // the plain text
    QFrame* Panel3;              // the cipher text side
    QFrame* Panel4;              // its title bar
    QLabel* Panel4Caption;       // "暗号ﾃｷｽﾄ" and the file name
    QToolButton* SpeedButton5;   // load a cipher text
    QToolButton* SpeedButton6;   // save the cipher text
    QToolButton* SpeedButton7;   // select all
    QToolButton* SpeedButton8;   // decrypt
    QToolButton* SpeedButton12;  // list of encrypted mails
    QToolButton* SpeedButton11;  // send the encrypted mail
    QPlainTextEdit* RichEdit2;   // the cipher text
    QStatusBar* StatusBar1;      // status line
    QMenu* PopupMenu1;           // context menu of the plain text
    QMenu* PopupMenu2;           // context menu of the cipher text
    QAction* K11;                // context menu: send the encrypted mail

    static constexpr int kHelpContext = 190;
    static constexpr int kBarHeight = 33;
    static constexpr const char* kPlainFilter = "テキストファイル|*.txt|すべてのファイル|*.*";
    static constexpr const char* kCipherFilter = "暗号化ﾃｷｽﾄﾌｧｲﾙ|*.txt|すべてのファイル|*.*";
    static constexpr const char* kMailListFilter =
        "暗号化ﾌｧｲﾙ２ (*.txt)|*.txt|暗号化ﾌｧｲﾙ１ (*.cry)|*.cry|すべてのﾌｧｲﾙ (*.*)|*.*";

    // Puts the cursor of the plain pane on its first character CP932 cannot hold.
    void ShowFirstUnholdable();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* MakePane(QFrame* panel, const char* name, QMenu* menu);
    void LayoutPanes();
    void SelectAll(QPlainTextEdit* pane);
    void SavePaneAs(QPlainTextEdit* pane, FileDialogRequest& request);
    void ApplyFont(const QFont& font);
    void DecryptStartupFile();
    void SendCipherText();

    MailForms& mail_;
    PaneWidths panes_;
    FileDialogRequest openDialog1_, saveDialog1_, openDialog2_, saveDialog2_;
    bool activating_ = false;
    bool placed_ = false;  // centred at its first showing
};

}  // namespace orvekan
