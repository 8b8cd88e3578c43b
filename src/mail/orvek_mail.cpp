/*
 * The mail editor window, with plain text in the left pane and armoured cipher text in the right.
 * Each pane has a tool bar and a context menu, and the menu items call the same handlers as the
 * buttons. A pane's text reaches the engine through the work files: it is saved to the cipher work
 * file, and its container header decides what follows. Either a dialog takes over, or
 * DecryptCipherFile starts a background MailJob whose callback loads the plain work file and then
 * wipes both work files. Each activation resets the file dialogs' folders and the send controls,
 * and decrypts a file picked in the mail list. Pane widths come from the settings, follow resizes
 * and drags, and return to the settings when the window is hidden.
 */
#include "mail/orvek_mail.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <cctype>

#include "engine/age_pipelines.h"
#include "engine/container.h"
#include "engine/pipelines.h"
#include "mail/age_mail_decryption.h"
#include "mail/mail_forms.h"
#include "mail/mail_job.h"
#include "mail/mail_text.h"
#include "mail/mail_work_files.h"
#include "mail/orvek_mail1.h"
#include "mail/orvek_mail2.h"
#include "mail/orvek_mail3.h"
#include "mail/orvek_mail4.h"
#include "mail/orvek_mail5.h"
#include "mail/send_command.h"
#include "messages/run_messages.h"
#include "screens/forms.h"
#include "screens/batch_report.h"
#include "screens/orvek_view.h"
#include "screens/widget_support.h"
#include "store/correspondents.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

constexpr int kClientHeight = 415;  // 449 outside, less the title bar and the frame
constexpr int kButtonSize = 25;

// A flat 25×25 tool button placed 4 pixels from the bar's top, with an 18-pixel icon and the hint
// as its tooltip.
QToolButton* BarButton(QFrame* bar, const char* name, int x, const QIcon& icon, const char* hint) {
    auto* button = Place<QToolButton>(bar, name, {x, 4, kButtonSize, kButtonSize});
    button->setIcon(icon);
    button->setIconSize({18, 18});
    button->setAutoRaise(true);
    button->setToolTip(Q(hint));
    return button;
}

// The same, with the icon taken from the bar's own style.
QToolButton* BarButton(QFrame* bar, const char* name, int x, QStyle::StandardPixmap icon,
                       const char* hint) {
    return BarButton(bar, name, x, bar->style()->standardIcon(icon), hint);
}

// A button image that is one character: "A" for the font, "?" for help.
QIcon LetterIcon(const QString& letter, const QColor& colour) {
    // Transparent 18×18 image, the size BarButton gives its icons.
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f("DejaVu Serif", 12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    return QIcon(pm);
}

// A raised panel as wide as its parent and kBarHeight tall. The arrow cursor and blocked mouse
// propagation keep moves over it from reaching the window's split drag. With a null captionLabel
// no caption is made; otherwise the caption fills the bar, aligned right.
QFrame* Bar(QWidget* parent, const char* name, const char* caption, QLabel** captionLabel) {
    auto* bar = Place<QFrame>(parent, name, {0, 0, parent->width(), TOrvekMail::kBarHeight});
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setCursor(Qt::ArrowCursor);
    bar->setAttribute(Qt::WA_NoMousePropagation);
    if (captionLabel) {
        *captionLabel = Place<QLabel>(bar, QString(name) + "Caption", bar->rect(), Q(caption));
        (*captionLabel)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return bar;
}

// Returns the action so that a caller can keep it, as K11 is kept.
QAction* MenuItem(QMenu* menu, const char* text, TOrvekMail* editor, void (TOrvekMail::*click)()) {
    return menu->addAction(Q(text), editor, click);
}

// True only when the last dot starts the final name part and that part is ".txt" in any case.
// "Mail.TXT" gives true, "a.txt.bak" false, and "dir.txt/mail" false because a separator follows
// the dot.
bool HasTxtExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) {
        return false;
    }
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".txt";
}

bool PaneEmpty(const QPlainTextEdit* pane) { return pane->document()->isEmpty(); }

std::string PaneText(const QPlainTextEdit* pane) {
    // The raw text keeps what toPlainText() would change (no-break spaces); blocks are
    // separated by the paragraph separator.
    QString text = pane->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, '\n');
    return text.toStdString();
}

// Shared report for a pane text that is not a text container.
PromptMessage NotCipherTextMessage() {
    return MailError("暗号テキストではありません。", PromptIcon::Question);
}

}  // namespace

// Order matters here: the menus exist before MakePane connects them, the panes exist before the
// clicks are connected, and FormCreate runs last to replace the provisional geometry given below.
TOrvekMail::TOrvekMail(MailForms& mail) : QWidget(nullptr, Qt::Window), mail_(mail) {
    setObjectName("OrvekMail");
    Job = new MailJob(mail_.seam, this);
    setWindowTitle(Q("暗号メール"));
    // Child panels and the status bar set the arrow cursor, so this split cursor shows only over
    // the window's own surface, the gap between the panes.
    setCursor(Qt::SplitHCursor);
    resize(kMailClientWidth, kClientHeight);

    Panel5 = Bar(this, "Panel5", "", nullptr);
    SpeedButton10 =
        BarButton(Panel5, "SpeedButton10", 4, LetterIcon("A", QColor(0, 0, 128)), "ﾌｫﾝﾄ変更");
    SpeedButton9 = BarButton(Panel5, "SpeedButton9", 4 + kButtonSize + 2,
                             LetterIcon("?", QColor(0, 100, 0)), "ﾍﾙﾌﾟ");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");

    Panel1 = Place<QFrame>(this, "Panel1", {0, kBarHeight, 321, 300});
    Panel1->setCursor(Qt::ArrowCursor);
    Panel1->setAttribute(Qt::WA_NoMousePropagation);
    Panel2 = Bar(Panel1, "Panel2", "平文ﾃｷｽﾄ ", &Panel2Caption);
    // Buttons sit at x 4, 30 and 56, then 88 for encrypt or decrypt after a 6-pixel gap. On the
    // cipher bar, 122 and 148 follow after a further 8-pixel gap.
    const int step = kButtonSize + 1;
    SpeedButton1 =
        BarButton(Panel2, "SpeedButton1", 4, QStyle::SP_DialogOpenButton, "ﾃｷｽﾄ読み込み");
    SpeedButton2 =
        BarButton(Panel2, "SpeedButton2", 4 + step, QStyle::SP_DialogSaveButton, "ﾃｷｽﾄｾｰﾌﾞ");
    SpeedButton3 = BarButton(Panel2, "SpeedButton3", 4 + 2 * step, QStyle::SP_FileDialogListView,
                             "すべて選択");
    SpeedButton4 =
        BarButton(Panel2, "SpeedButton4", 4 + 3 * step + 6, QStyle::SP_ArrowRight, "暗号化");
    RichEdit1 = MakePane(Panel1, "RichEdit1", PopupMenu1);

    Panel3 = Place<QFrame>(this, "Panel3", {325, kBarHeight, 294, 300});
    Panel3->setCursor(Qt::ArrowCursor);
    Panel3->setAttribute(Qt::WA_NoMousePropagation);
    Panel4 = Bar(Panel3, "Panel4", "暗号ﾃｷｽﾄ ", &Panel4Caption);
    SpeedButton5 =
        BarButton(Panel4, "SpeedButton5", 4, QStyle::SP_DialogOpenButton, "暗号化ﾃｷｽﾄ読み込み");
    SpeedButton6 =
        BarButton(Panel4, "SpeedButton6", 4 + step, QStyle::SP_DialogSaveButton, "暗号ﾃｷｽﾄｾｰﾌﾞ");
    SpeedButton7 = BarButton(Panel4, "SpeedButton7", 4 + 2 * step, QStyle::SP_FileDialogListView,
                             "すべて選択");
    SpeedButton8 =
        BarButton(Panel4, "SpeedButton8", 4 + 3 * step + 6, QStyle::SP_ArrowLeft, "復号化");
    SpeedButton12 = BarButton(Panel4, "SpeedButton12", 4 + 4 * step + 14,
                              QStyle::SP_FileDialogDetailedView, "暗号ﾒｰﾙ一覧");
    SpeedButton11 = BarButton(Panel4, "SpeedButton11", 4 + 5 * step + 14, QStyle::SP_CommandLink,
                              "暗号ﾒｰﾙ送信");
    RichEdit2 = MakePane(Panel3, "RichEdit2", PopupMenu2);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setCursor(Qt::ArrowCursor);
    // Only the gap between the panes moves the split.
    StatusBar1->setAttribute(Qt::WA_NoMousePropagation);

    MenuItem(PopupMenu1, "ﾃｷｽﾄ読み込み", this, &TOrvekMail::SpeedButton1Click);
    MenuItem(PopupMenu1, "ﾃｷｽﾄ書き込み", this, &TOrvekMail::SpeedButton2Click);
    PopupMenu1->addSeparator();
    MenuItem(PopupMenu1, "コピー", this, &TOrvekMail::CopyPlainClick);
    MenuItem(PopupMenu1, "貼り付け", this, &TOrvekMail::PastePlainClick);
    PopupMenu1->addSeparator();
    MenuItem(PopupMenu1, "すべて選択", this, &TOrvekMail::SpeedButton3Click);
    PopupMenu1->addSeparator();
    MenuItem(PopupMenu1, "暗号化", this, &TOrvekMail::SpeedButton4Click);

    MenuItem(PopupMenu2, "暗号ﾒｰﾙ読み込み", this, &TOrvekMail::SpeedButton5Click);
    MenuItem(PopupMenu2, "暗号ﾒｰﾙ書き込み", this, &TOrvekMail::SpeedButton6Click);
    PopupMenu2->addSeparator();
    MenuItem(PopupMenu2, "コピー", this, &TOrvekMail::CopyCipherClick);
    MenuItem(PopupMenu2, "貼り付け", this, &TOrvekMail::PasteCipherClick);
    PopupMenu2->addSeparator();
    MenuItem(PopupMenu2, "すべて選択", this, &TOrvekMail::SpeedButton7Click);
    PopupMenu2->addSeparator();
    MenuItem(PopupMenu2, "復号化", this, &TOrvekMail::SpeedButton8Click);
    PopupMenu2->addSeparator();
    MenuItem(PopupMenu2, "暗号ﾒｰﾙ一覧", this, &TOrvekMail::SpeedButton12Click);
    // Kept so FormActivate can enable it together with SpeedButton11.
    K11 = MenuItem(PopupMenu2, "暗号ﾒｰﾙ送信", this, &TOrvekMail::SpeedButton11Click);
    K11->setObjectName("K11");

    // Each tool button paired with its handler, connected in one loop.
    const std::pair<QToolButton*, void (TOrvekMail::*)()> clicks[] = {
        {SpeedButton1, &TOrvekMail::SpeedButton1Click},
        {SpeedButton2, &TOrvekMail::SpeedButton2Click},
        {SpeedButton3, &TOrvekMail::SpeedButton3Click},
        {SpeedButton4, &TOrvekMail::SpeedButton4Click},
        {SpeedButton5, &TOrvekMail::SpeedButton5Click},
        {SpeedButton6, &TOrvekMail::SpeedButton6Click},
        {SpeedButton7, &TOrvekMail::SpeedButton7Click},
        {SpeedButton8, &TOrvekMail::SpeedButton8Click},
        {SpeedButton9, &TOrvekMail::SpeedButton9Click},
        {SpeedButton10, &TOrvekMail::SpeedButton10Click},
        {SpeedButton11, &TOrvekMail::SpeedButton11Click},
        {SpeedButton12, &TOrvekMail::SpeedButton12Click},
    };
    for (const auto& [button, click] : clicks) connect(button, &QToolButton::clicked, this, click);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &TOrvekMail::SpeedButton9Click);

    // A mail picked in the mail list comes back through `StartupFile`; the editor comes
    // forward and its activation decrypts it.
    connect(mail_.forms.OrvekView.get(), &TOrvekView::FilePicked, this, [this] {
        // A pick belongs to the window that opened the viewer last.
        if (mail_.forms.OrvekView->Opener() != this) return;
        show();
        raise();
        activateWindow();
        // FormActivate is called directly, so the pick is handled even when the window was already
        // active and no activation change arrives.
        FormActivate();
    });

    FormCreate();
}

// An unwrapped pane with both scroll bars always shown. A right click opens the given menu at the
// click point, mapped to screen coordinates.
QPlainTextEdit* TOrvekMail::MakePane(QFrame* panel, const char* name, QMenu* menu) {
    auto* pane = Place<QPlainTextEdit>(panel, name, {0, kBarHeight, panel->width(), 100});
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pane, &QWidget::customContextMenuRequested, this,
            [pane, menu](const QPoint& at) { menu->popup(pane->mapToGlobal(at)); });
    // Copy and paste keys go through the same handlers as the menus.
    pane->installEventFilter(this);
    return pane;
}

void TOrvekMail::FormCreate() {
    const Settings& settings = State().settings;
    // The window keeps its height and takes its width from the saved pane widths.
    panes_ = InitialPaneWidths(settings.mailSize, settings.mailPosi);
    resize(panes_.clientWidth, height());
    LayoutPanes();

    const std::string family = settings.fontName.empty() ? kDefaultMailFont : settings.fontName;
    // A size of zero, a negative size or an unreadable size falls back to the default font size.
    const int size = DecimalSetting(settings.fontSize).value_or(0) > 0
                         ? *DecimalSetting(settings.fontSize)
                         : kDefaultMailFontSize;
    ApplyFont(QFont(Q(family), size));
}

void TOrvekMail::ApplyFont(const QFont& font) {
    RichEdit1->setFont(font);
    RichEdit2->setFont(font);
}

// The left panel starts at x 0 and is panes_.left wide. The right panel ends at the window's right
// edge and is panes_.right wide. With a status bar 20 tall, each panel is 415 − 33 − 20 = 362 high
// and each text pane 329.
void TOrvekMail::LayoutPanes() {
    const int top = kBarHeight;
    const int statusHeight = StatusBar1->sizeHint().height();
    const int paneHeight = std::max(0, height() - top - statusHeight);
    Panel5->setGeometry(0, 0, width(), kBarHeight);
    Panel1->setGeometry(0, top, panes_.left, paneHeight);
    Panel3->setGeometry(width() - panes_.right, top, panes_.right, paneHeight);
    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
    for (auto [panel, bar, caption, pane] :
         {std::tuple{Panel1, Panel2, Panel2Caption, RichEdit1},
          std::tuple{Panel3, Panel4, Panel4Caption, RichEdit2}}) {
        bar->setGeometry(0, 0, panel->width(), kBarHeight);
        // Four pixels short, so the right-aligned caption does not touch the bar's frame.
        caption->setGeometry(0, 0, panel->width() - 4, kBarHeight);
        pane->setGeometry(0, kBarHeight, panel->width(), std::max(0, paneHeight - kBarHeight));
    }
}

void TOrvekMail::FormActivate() {
    // The startup decryption can run modal dialogs, and closing them reactivates the window; this
    // flag keeps that from re-entering FormActivate.
    if (activating_) return;
    activating_ = true;
    const Settings& settings = State().settings;
    openDialog1_ = {"", "/", "*.txt", kPlainFilter, 1};
    saveDialog1_ = {"", settings.mailDir, "*.txt", kPlainFilter, 1};
    openDialog2_ = {"", settings.encryptDirDefault, "*.txt", kCipherFilter, 1};
    saveDialog2_ = {"", settings.encryptDirDefault, "*.txt", kPlainFilter, 1};
    // With no send command set, both the send button and its menu item are disabled.
    const bool canSend = !settings.mailSend.empty();
    SpeedButton11->setEnabled(canSend);
    K11->setEnabled(canSend);
    // A mail picked while a run goes on waits for the next activation.
    if (!State().startup.startupFile.empty() && !Running()) DecryptStartupFile();
    activating_ = false;
}

void TOrvekMail::DecryptStartupFile() {
    // The pick is copied and cleared first, so it is handled once, even when loading or decrypting
    // it fails.
    const std::string file = State().startup.startupFile;
    State().startup.startupFile.clear();
    if (!LoadPaneFrom(RichEdit2, file)) return;
    if (PaneEmpty(RichEdit2)) {
        mail_.seam.Show(MailError("暗号テキストがありません。", PromptIcon::Exclamation));
        return;
    }
    // When this returns true, the text was dealt with as an age mail and nothing below runs.
    if (DecryptAgeMail(*this, mail_.seam)) return;
    ContainerHeader header;
    BaseKey key;
    if (!SavePaneTo(RichEdit2, MailCipherPath())) return;
    // The header and key come from the work file just written. A text that is not a container is
    // removed from the pane, and both work files are wiped.
    if (ReadContainerHeader(MailCipherPath(), header, &key) != kContainerText) {
        mail_.seam.Show(NotCipherTextMessage());
        RichEdit2->clear();
        WipeMailWorkFiles(mail_.seam);
        return;
    }
    if (!header.signerPublicPassword.empty()) {
        // A signed mail first shows its signer in dialog 4.
        mail_.OrvekMail4->Edit1->setText(Q(header.signerPublicPassword));
        mail_.seam.RunModal(*mail_.OrvekMail4);
    }
    // The private password was proved in the password dialog before the mail list.
    mail_.state.mailPasswordFailures = 0;
    DecryptCipherFile(header, key);
}

bool TOrvekMail::Running() const { return Job->Running(); }

// Decrypts from the cipher work file into the plain work file. The header gives the compression
// flag and the recipient's public password.
void TOrvekMail::DecryptCipherFile(const ContainerHeader& header, const BaseKey& key) {
    const int32_t noFileTime = 0;
    const DecryptRequest request{.kind = kKindArmoured,
                                 .compressed = header.compressed,
                                 .inputPath = MailCipherPath(),
                                 .outputPath = MailPlainPath(),
                                 .publicPassword = header.toPublicPassword,
                                 .key = key,
                                 .fileDateTime = noFileTime};
    // The callback runs when the job ends. Whatever the status, it then wipes both work files and
    // repaints.
    const bool started = Job->Decrypt(request, [this](DecryptStatus status) {
        switch (status) {
            case DecryptStatus::kOk:
            case DecryptStatus::kInputChanged:  // the text was written; the work file goes anyway
                LoadPaneFrom(RichEdit1, MailPlainPath());
                break;
            case DecryptStatus::kDiskFull:
                mail_.seam.Show(MailError(kDiskFullText, PromptIcon::Exclamation));
                break;
            case DecryptStatus::kTampered:
                mail_.seam.Message("暗号化ファイルが改ざんされている可能性があります。",
                                   kCaptionWarning, PromptIcon::Exclamation);
                break;
            case DecryptStatus::kExtractFailed:
                mail_.seam.Show(MailError("圧縮ファイルの解凍に失敗しました。", PromptIcon::Question));
                break;
            case DecryptStatus::kNotContainer:
            case DecryptStatus::kBadContainer:
                mail_.seam.Show(MailError("暗号化ファイルではありません｡", PromptIcon::Question));
                break;
            case DecryptStatus::kCannotOpen:
            case DecryptStatus::kCannotCreate:
                mail_.seam.Show(MailError("ファイルのオープンエラーにより復号化できません。",
                                          PromptIcon::Question));
                break;
            case DecryptStatus::kCancelled:
                break;  // the person stopped it: nothing was written
        }
        WipeMailWorkFiles(mail_.seam);
        update();
    });
    // Another run holds the job; nothing was started, so the work file written by the caller is
    // wiped here.
    if (!started) {
        mail_.seam.Show(RunGoingOnMessage());
        WipeMailWorkFiles(mail_.seam);
    }
}

std::string TOrvekMail::PlainText() const { return PaneText(RichEdit1); }

// Walks the text in UTF-16 units, taking a surrogate pair as one character; a high surrogate at
// the very end is taken alone. If every character can be held, the cursor stays where it was.
void TOrvekMail::ShowFirstUnholdable() {
    const QString text = RichEdit1->toPlainText();
    for (int i = 0; i < text.size();) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (!UnholdableInCp932(S(text.mid(i, length))).empty()) {
            QTextCursor cursor = RichEdit1->textCursor();
            cursor.setPosition(i);
            cursor.setPosition(i + length, QTextCursor::KeepAnchor);
            RichEdit1->setTextCursor(cursor);
            RichEdit1->setFocus();
            return;
        }
        i += length;
    }
}
std::string TOrvekMail::CipherText() const { return PaneText(RichEdit2); }

// Reports the path and the error text, then returns false.
bool TOrvekMail::SavePaneTo(QPlainTextEdit* pane, const std::string& path) {
    std::string error;
    if (WriteMailTextFile(path, PaneText(pane), &error)) return true;
    mail_.seam.Message("ファイルに書き込めません。\r\n'" + path + "'\r\n" + error, kCaptionError,
                       PromptIcon::Exclamation);
    return false;
}

bool TOrvekMail::LoadPaneFrom(QPlainTextEdit* pane, const std::string& path) {
    std::string error;
    std::optional<std::string> text = ReadMailTextFile(path, &error);
    if (!text) {
        mail_.seam.Message("ファイルを読み込めません。\r\n'" + path + "'\r\n" + error,
                           kCaptionError, PromptIcon::Exclamation);
        return false;
    }
    // The armour file ends with the DOS end-of-file mark; it is no part of the text that goes
    // into a mail.
    if (pane == RichEdit2 && !text->empty() && text->back() == '\x1A') text->pop_back();
    // Replaces the whole pane; only the cipher pane loses a trailing end-of-file mark, and only
    // one.
    pane->setPlainText(Q(*text));
    return true;
}

void TOrvekMail::SelectAll(QPlainTextEdit* pane) {
    pane->setFocus();
    pane->selectAll();
}

void TOrvekMail::SavePaneAs(QPlainTextEdit* pane, FileDialogRequest& request) {
    // An empty pane opens no dialog; a cancelled dialog writes nothing.
    if (PaneEmpty(pane)) return;
    if (auto path = mail_.seam.SaveFileName(request)) SavePaneTo(pane, *path);
}

void TOrvekMail::SpeedButton1Click() {
    auto path = mail_.seam.OpenFileName(openDialog1_);
    if (!path) return;
    // The cipher pane is cleared even when the load then fails.
    RichEdit2->clear();
    LoadPaneFrom(RichEdit1, *path);
}

void TOrvekMail::SpeedButton2Click() { SavePaneAs(RichEdit1, saveDialog1_); }
void TOrvekMail::SpeedButton3Click() { SelectAll(RichEdit1); }

// Encryption is refused while a run goes on or while the plain pane is empty; dialog 1 does the
// rest.
void TOrvekMail::SpeedButton4Click() {
    if (Running()) {
        mail_.seam.Show(RunGoingOnMessage());
        return;
    }
    if (PaneEmpty(RichEdit1)) {
        mail_.seam.Show(MailError("平文テキストがありません。", PromptIcon::Exclamation));
        return;
    }
    mail_.seam.RunModal(*mail_.OrvekMail1);
    update();
}

void TOrvekMail::SpeedButton5Click() {
    auto path = mail_.seam.OpenFileName(openDialog2_);
    if (!path) return;
    ContainerHeader header;
    // Either the program's own text container or an armoured age file is accepted. The plain pane
    // is cleared so it does not stand beside an unrelated cipher text.
    if (ReadContainerHeader(*path, header) == kContainerText ||
        RecogniseAgeFile(*path) == AgeFileKind::kArmoured) {
        RichEdit1->clear();
        LoadPaneFrom(RichEdit2, *path);
        return;
    }
    RichEdit2->clear();
    mail_.seam.Show(MailError(("暗号化テキストファイルではありません。\r\n'" + *path + "'").c_str(),
                              PromptIcon::Exclamation));
}

void TOrvekMail::SpeedButton6Click() { SavePaneAs(RichEdit2, saveDialog2_); }
void TOrvekMail::SpeedButton7Click() { SelectAll(RichEdit2); }

// Decrypt: refused while a run goes on or while the cipher pane is empty. Age mail is tried first;
// for a text container the header is read and the work file is wiped at once.
void TOrvekMail::SpeedButton8Click() {
    if (Running()) {
        mail_.seam.Show(RunGoingOnMessage());
        return;
    }
    if (PaneEmpty(RichEdit2)) {
        mail_.seam.Show(MailError("暗号テキストがありません。", PromptIcon::Exclamation));
        return;
    }
    if (DecryptAgeMail(*this, mail_.seam)) return;
    ContainerHeader header;
    if (!SavePaneTo(RichEdit2, MailCipherPath())) return;
    const int kind = ReadContainerHeader(MailCipherPath(), header);
    WipeMailCipherFile(mail_.seam);
    // Only texts encrypted from a ".txt" file are mail.
    if (kind != kContainerText || !HasTxtExtension(header.sourceName)) {
        mail_.seam.Show(NotCipherTextMessage());
        RichEdit2->clear();
        return;
    }
    // The signer goes into the shared mail state for dialog 2 to use.
    mail_.state.mailSigner = header.signerPublicPassword;
    if (mail_.seam.RunModal(*mail_.OrvekMail2) == QDialog::Accepted) update();
}

void TOrvekMail::SpeedButton9Click() { mail_.seam.Help(HelpCommand::Context, kHelpContext); }

void TOrvekMail::SpeedButton10Click() {
    const QFont current = RichEdit1->font();
    // The dialog starts from the plain pane's font; the chosen font goes to both panes.
    FontChoice initial{S(current.family()), current.pointSize(), current.bold(), current.italic()};
    auto chosen = mail_.seam.ChooseFont(initial);
    if (!chosen) return;
    QFont font(Q(chosen->family), chosen->pointSize);
    font.setBold(chosen->bold);
    font.setItalic(chosen->italic);
    ApplyFont(font);
    Settings& settings = State().settings;
    settings.settingsDirty = 1;
    // Only the family and the point size go into the settings, and FormCreate restores those.
    settings.fontName = chosen->family;
    settings.fontSize = std::to_string(chosen->pointSize);
}

void TOrvekMail::SpeedButton11Click() { SendCipherText(); }

// Send: writes the cipher pane to the work file, reads its header and wipes the file again. The
// address is looked up by the recipient's public password, and dialog 5 shows it with the
// recipient's name. After confirmation the template is expanded with the address, the work file
// path and the title.
void TOrvekMail::SendCipherText() {
    if (PaneEmpty(RichEdit2)) return;
    ContainerHeader header;
    if (!SavePaneTo(RichEdit2, MailCipherPath())) return;
    const int kind = ReadContainerHeader(MailCipherPath(), header);
    WipeMailCipherFile(mail_.seam);
    if (kind != kContainerText) {
        mail_.seam.Show(NotCipherTextMessage());
        RichEdit2->clear();
        return;
    }
    const Correspondent to = FindCorrespondent(State().settings.homeDir, header.toPublicPassword);
    mail_.OrvekMail5->Edit1->setText(Q(to.mailAddress));
    mail_.OrvekMail5->Edit2->setText(Q(header.toName));
    if (mail_.seam.RunModal(*mail_.OrvekMail5) != QDialog::Accepted) return;

    const SendCommand command = ExpandSendCommand(
        State().settings.mailSend, SendValues{to.mailAddress, MailCipherPath(), header.title});
    // The started command reads the cipher text from this file; it stays until the next mail
    // operation wipes it.
    if (command.usesFile && !SavePaneTo(RichEdit2, MailCipherPath())) return;

    // Also focuses the pane and shows the selection; the clipboard gets the whole cipher text
    // either way.
    SelectAll(RichEdit2);
    mail_.seam.SetClipboardText(CipherText());

    // A blank template names no program: the cipher text is on the clipboard only.
    if (command.program.empty()) return;
    // When the program cannot start, the work file is wiped at once and the failure reported.
    if (!mail_.seam.StartProgram(command.program, command.args)) {
        WipeMailCipherFile(mail_.seam);
        mail_.seam.Message("送信ｺﾏﾝﾄﾞを起動できません。\r\n'" + command.program + "'",
                           kCaptionError, PromptIcon::Exclamation);
    }
}

void TOrvekMail::SpeedButton12Click() {
    // The mail list opens only after dialog 3 is accepted. It lists mails for the confirmed own
    // public password and records this window as the opener, so its pick comes back here.
    if (mail_.seam.RunModal(*mail_.OrvekMail3) != QDialog::Accepted) return;
    ViewerState& viewer = State().viewer;
    viewer.viewerPickMode = 1;
    viewer.viewerRecipientFilter = mail_.state.confirmedOwnPublicPassword;
    mail_.forms.OrvekView->ShowWithFilters(kMailListFilter, this);
}

void TOrvekMail::CopyPlainClick() {
    if (PaneEmpty(RichEdit1)) {
        mail_.seam.Show(MailError("テキストがありません。", PromptIcon::Exclamation));
        return;
    }
    // Only the selection is copied, with paragraph separators turned to LF. With no selection, an
    // empty text is handed on.
    QString selected = RichEdit1->textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, '\n');
    mail_.seam.SetClipboardText(S(selected));
}

// Inserts at the cursor, replacing any selection.
void TOrvekMail::PastePlainClick() { RichEdit1->insertPlainText(Q(mail_.seam.ClipboardText())); }

void TOrvekMail::CopyCipherClick() {
    if (PaneEmpty(RichEdit2)) {
        mail_.seam.Show(MailError("暗号テキストがありません。", PromptIcon::Exclamation));
        return;
    }
    QString selected = RichEdit2->textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, '\n');
    mail_.seam.SetClipboardText(S(selected));
}

void TOrvekMail::PasteCipherClick() {
    // The pane holds only what was pasted: one mail at a time.
    RichEdit2->clear();
    RichEdit2->insertPlainText(Q(mail_.seam.ClipboardText()));
}

void TOrvekMail::FormResize() {
    // Pane widths are recomputed from the old widths and the new window width.
    panes_ = ResizedPaneWidths(panes_, width());
    LayoutPanes();
}

void TOrvekMail::FormMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x) {
    // Only a plain left-button drag without modifier keys moves the split; when no widths come
    // back, the layout stays as it is.
    if (buttons != Qt::LeftButton || modifiers != Qt::NoModifier) return;
    if (auto dragged = DraggedPaneWidths(panes_, x)) {
        panes_ = *dragged;
        LayoutPanes();
    }
}

void TOrvekMail::FormClose() {
    Settings& settings = State().settings;
    // Always marked for saving; the widths are stored as decimal text for InitialPaneWidths at the
    // next creation.
    settings.settingsDirty = 1;
    settings.mailSize = std::to_string(panes_.clientWidth);
    settings.mailPosi = std::to_string(panes_.left);
}

void TOrvekMail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TOrvekMail::mouseMoveEvent(QMouseEvent* event) {
    FormMouseMove(event->buttons(), event->modifiers(), qRound(event->position().x()));
}

void TOrvekMail::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Runs only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TOrvekMail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows that come from the window system, such as restoring from the task bar, do not re-run
    // activation.
    if (event->spontaneous()) return;
    // The editor opens in the middle of the screen the first time; later it stays where the
    // person put it.
    if (!placed_) {
        placed_ = true;
        CentreOnScreen(this);
    }
    FormActivate();
}

void TOrvekMail::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a hide by the program saves the widths, for the same reason.
    if (!event->spontaneous()) FormClose();
}

void TOrvekMail::contextMenuEvent(QContextMenuEvent* event) {
    // A right click that reaches the window itself opens the cipher pane's menu.
    PopupMenu2->popup(event->globalPos());
}

// Intercepts copy, cut and paste keys in either pane; other keys and other watched objects pass
// through.
bool TOrvekMail::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = watched == RichEdit1;
    if (!plain && watched != RichEdit2) return QWidget::eventFilter(watched, event);
    QPlainTextEdit* pane = plain ? RichEdit1 : RichEdit2;
    const bool copy = key->matches(QKeySequence::Copy);
    const bool cut = key->matches(QKeySequence::Cut);
    const bool paste = key->matches(QKeySequence::Paste);
    if (!copy && !cut && !paste) return QWidget::eventFilter(watched, event);
    // Accepting the override keeps the key from acting as a shortcut, so it arrives as a key
    // press. The key press is then consumed below, so the pane's own copy, cut and paste never
    // run.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (paste) {
        plain ? PastePlainClick() : PasteCipherClick();
    } else {
        plain ? CopyPlainClick() : CopyCipherClick();
        // Cut is the copy handler followed by removing the selection. On an empty cipher pane this
        // reports the missing text and removes nothing.
        if (cut) pane->textCursor().removeSelectedText();
    }
    return true;
}

}  // namespace orvekan
