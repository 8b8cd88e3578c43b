#include "screens/orvekan_main.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMimeData>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <cerrno>

#include "engine/work_files.h"
#include "screens/about_box.h"
#include "screens/age_identity_dialog.h"
#include "screens/add_book.h"
#include "screens/forms.h"
#include "screens/orvek2.h"
#include "screens/orvek_pass.h"
#include "screens/orvek1.h"
#include "screens/orvek_setd.h"
#include "screens/orvek_shu.h"
#include "screens/orvek_view.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/own_password_store.h"
#include "store/program_state.h"
#include "store/settings_file.h"
#include "store/startup.h"

namespace orvekan {
namespace {

constexpr int kClientWidth = 337;   // 345 outside, less the frame
constexpr int kClientHeight = 241;  // 287 outside, less the frame, title and menu

enum class Glyph { Lock, Unlock, Mail, Shredder, Book, Viewer };

// The button images, drawn so they look the same everywhere.
QIcon GlyphIcon(Glyph glyph) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body(200, 150, 30), dark(60, 60, 60), paper(250, 250, 245), blue(40, 90, 170);
    switch (glyph) {
        case Glyph::Lock:
        case Glyph::Unlock: {
            p.setPen(QPen(dark, 3));
            p.setBrush(Qt::NoBrush);
            if (glyph == Glyph::Lock) {
                p.drawArc(9, 3, 14, 18, 0, 180 * 16);
                p.drawLine(9, 12, 9, 15);
                p.drawLine(23, 12, 23, 15);
            } else {
                p.drawArc(15, 1, 14, 18, 0, 180 * 16);
                p.drawLine(29, 10, 29, 14);
            }
            p.setPen(QPen(dark, 1));
            p.setBrush(body);
            p.drawRoundedRect(5, 14, 22, 16, 2, 2);
            p.setBrush(dark);
            p.drawEllipse(14, 19, 4, 4);
            p.drawRect(15, 22, 2, 5);
            break;
        }
        case Glyph::Mail:
            p.setPen(QPen(dark, 1.5));
            p.setBrush(paper);
            p.drawRect(3, 8, 26, 18);
            p.drawLine(3, 8, 16, 19);
            p.drawLine(29, 8, 16, 19);
            p.setBrush(body);
            p.drawEllipse(21, 18, 9, 9);
            break;
        case Glyph::Shredder:
            p.setPen(QPen(dark, 1));
            p.setBrush(paper);
            p.drawRect(8, 2, 16, 12);
            p.setBrush(QColor(150, 150, 150));
            p.drawRect(3, 13, 26, 7);
            p.setPen(QPen(dark, 1.5));
            for (int x = 9; x <= 23; x += 4) p.drawLine(x, 21, x, 30);
            break;
        case Glyph::Book:
            p.setPen(QPen(dark, 1));
            p.setBrush(blue);
            p.drawRect(6, 3, 20, 26);
            p.setBrush(paper);
            p.drawRect(10, 7, 12, 7);
            p.setPen(QPen(paper, 2));
            p.drawLine(6, 3, 6, 29);
            break;
        case Glyph::Viewer:
            p.setPen(QPen(dark, 1));
            p.setBrush(paper);
            p.drawRect(4, 3, 18, 24);
            p.setPen(QPen(QColor(120, 120, 120), 1));
            for (int y = 8; y <= 20; y += 4) p.drawLine(7, y, 19, y);
            p.setPen(QPen(dark, 2.5));
            p.setBrush(QColor(200, 230, 255, 180));
            p.drawEllipse(14, 13, 11, 11);
            p.drawLine(24, 23, 30, 29);
            break;
    }
    return QIcon(pm);
}

}  // namespace

TOrvekan::TOrvekan(Forms& forms, const std::vector<std::string>& args) : forms_(forms) {
    setObjectName("Orvekan");
    setWindowTitle(Q(kLauncherCaption));
    setWindowIcon(ProgramIcon());

    // Menu items carry their component names as object names.
    auto item = [this](QMenu* menu, const char* name, const char* text, void (TOrvekan::*click)()) {
        return MenuItem(menu, name, text, this, click);
    };
    K1 = menuBar()->addMenu(Q("設定(&S)"));
    K1->setObjectName("K1");
    D1 = item(K1, "D1", "ﾃﾞｨﾚｸﾄﾘｨ(&D)", &TOrvekan::D1Click);
    P1 = item(K1, "P1", "ﾊﾟｽﾜｰﾄﾞ(&P)", &TOrvekan::P1Click);
    K2 = item(K1, "K2", "送信ｺﾏﾝﾄﾞ(&S)", &TOrvekan::K2Click);
    G1 = item(K1, "G1", "age の鍵(&G)", &TOrvekan::G1Click);
    KH1 = menuBar()->addMenu(Q("ヘルプ(&H)"));
    KH1->setObjectName("KH1");
    KC1 = item(KH1, "KC1", "目次(&C)", &TOrvekan::KC1Click);
    KS1 = item(KH1, "KS1", "キーワードで検索(&S)...", &TOrvekan::KS1Click);
    KH2 = item(KH1, "KH2", "ヘルプの使い方(&H)", &TOrvekan::KH2Click);
    KH1->addSeparator();
    KA1 = item(KH1, "KA1", "バージョン情報(&A)...", &TOrvekan::KA1Click);

    setAcceptDrops(true);
    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    struct ButtonLayout {
        QPushButton** button;
        const char* name;
        const char* caption;
        int x, y, w, h;
        Glyph glyph;
        void (TOrvekan::*click)();
    };
    const ButtonLayout buttons[] = {
        {&BitBtn1, "BitBtn1", "暗号化(&A)", 36, 16, 125, 85, Glyph::Lock, &TOrvekan::BitBtn1Click},
        {&BitBtn2, "BitBtn2", "復号化(&F)", 172, 16, 125, 85, Glyph::Unlock, &TOrvekan::BitBtn2Click},
        {&BitBtn6, "BitBtn6", "暗号ﾒｰﾙ(&M)", 36, 112, 125, 41, Glyph::Mail, &TOrvekan::BitBtn6Click},
        {&BitBtn3, "BitBtn3", "ｼｭﾚｯﾀﾞｰ(&S)", 172, 112, 125, 41, Glyph::Shredder, &TOrvekan::BitBtn3Click},
        {&BitBtn5, "BitBtn5", "ｱﾄﾞﾚｽ帳(&B)", 36, 164, 125, 41, Glyph::Book, &TOrvekan::BitBtn5Click},
        {&BitBtn4, "BitBtn4", "ﾋﾞｭｰｱ(&V)", 172, 164, 125, 41, Glyph::Viewer, &TOrvekan::BitBtn4Click},
    };
    int i = 0;
    for (const ButtonLayout& s : buttons) {
        // The drop shadow: a rectangle in the button-shadow colour, 8 pixels right and down.
        QFrame* shadow = Place<QFrame>(client, QString("Shape%1").arg(i + 1), {s.x + 8, s.y + 8, s.w, s.h});
        shadow->setAutoFillBackground(true);
        QPalette pal = shadow->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
        shadow->setPalette(pal);
        Shapes[i++] = shadow;

        auto* button = Place<QPushButton>(client, s.name, {s.x, s.y, s.w, s.h},
            GlyphIcon(s.glyph), Q(s.caption));
        button->setIconSize(s.h > 60 ? QSize(32, 32) : QSize(24, 24));
        QFont f = button->font();
        f.setPointSize(f.pointSize() + (s.h > 60 ? 2 : 1));
        button->setFont(f);
        connect(button, &QPushButton::clicked, this, s.click);
        *s.button = button;
    }
    // The screens behind these buttons come with later versions; until then they cannot be
    // pressed, so nothing pretends to work.
    for (QPushButton* b : {BitBtn6}) {
        b->setEnabled(false);
        b->setToolTip(Q("この機能は、この版ではまだ使えません。"));
    }
    K2->setEnabled(false);

    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this,
            [this] { forms_.seam.Help(HelpCommand::Context, kHelpContext); });

    // Resize to the client area plus the menu.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    FormCreate(args);
}

void TOrvekan::FormCreate(const std::vector<std::string>& args) {
    StartupState& s = State().startup;
    s.startupIncomplete = 1;
    s.startupFile.clear();
    s.ownPublicPassword.clear();

    std::string error;
    const int paths = InitPaths(&error);
    if (paths == kInitPathsFirstStart) return;
    if (paths != kInitPathsOk) {
        // Nothing may be written: the run ends at the first activation.
        forms_.seam.Message("データフォルダーを準備できません。\r\n" + error, kCaptionError,
                            PromptIcon::Exclamation);
        return;
    }
    // The launcher holds the one-instance lock from here on: what an older version's broken run
    // left in the data folder is shredded now.
    SweepStaleWorkFiles(s.programDir);

    const int loaded = LoadSettings(&error);
    if (loaded == kSettingsOk) {
        s.startupIncomplete = 0;
    } else if (loaded == kSettingsCannotOpen) {
        forms_.seam.Show(CannotOpenSettingsMessage(PromptIcon::Exclamation));
        // Without a settings file every later start would end here too. A missing one (not an
        // unreadable one) is made anew for the next start; this run still ends.
        struct stat st {};
        if (lstat(s.settingsPath.c_str(), &st) != 0 && errno == ENOENT &&
            WriteDefaultSettings(&error) == kSettingsOk) {
            forms_.seam.Show(SettingsRecreatedMessage());
        }
    } else {
        forms_.seam.Message("設定ファイルを読み込めません。\r\n" + error, kCaptionError,
                            PromptIcon::Exclamation);
    }

    if (!args.empty()) s.startupFile = args.front();
    s.archiverAvailable = 1;
}

void TOrvekan::FormActivate() {
    if (activating_ || closed_) return;
    activating_ = true;
    StartupState& s = State().startup;
    if (s.setupPending == 1) {
        if (forms_.seam.RunModal(*forms_.OrvekPass) == QDialog::Accepted) {
            std::string error;
            if (CompleteFirstStart(&error) == kFirstStartOk) {
                forms_.seam.Show(RestartMessage());
            } else {
                // Asking for a restart would hide that the set-up was not kept.
                forms_.seam.Message("初期設定を保存できませんでした。\r\n" + error, kCaptionError,
                                    PromptIcon::Exclamation);
            }
        }
        activating_ = false;
        close();
        return;
    }
    if (s.startupIncomplete == 1) {
        activating_ = false;
        close();
        return;
    }
    if (!s.startupFile.empty()) {
        OpenStartupScreen(ClassifyStartupFile(s.startupFile));
    }
    activating_ = false;
}

bool TOrvekan::CanTakeHandedFile() const {
    return TakesHandedFile(State().startup, closed_,
                           activating_ || QApplication::activeModalWidget() != nullptr);
}

void TOrvekan::TakeHandedFile(const std::string& path) {
    // The person who opened a file expects to see the program, even without a file.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    if (path.empty()) return;
    State().startup.startupFile = path;
    OpenStartupScreen(ClassifyStartupFile(path));
}

void TOrvekan::OpenStartupScreen(StartupScreen screen) {
    lastStartupScreen_ = screen;
    // The screen takes `StartupFile` as its input file at its activation and clears it.
    // Where no window manager activates it, the file is still taken now.
    if (screen == StartupScreen::Encryption) {
        ShowScreen(*forms_.Orvek1);
        forms_.Orvek1->FormActivate();
        return;
    }
    if (screen == StartupScreen::Decryption) {
        ShowScreen(*forms_.Orvek2);
        forms_.Orvek2->FormActivate();
        return;
    }
    State().startup.startupFile.clear();
}

void TOrvekan::FormClose() {
    // The address book would otherwise end with the program and lose this run's changes.
    forms_.AddBook->WriteIfChanged();
    forms_.AddBook->hide();
    // The encryption screen keeps its names in the settings when it closes: before they are
    // written.
    if (forms_.Orvek1->isVisible()) forms_.Orvek1->close();
    // Closing the mail editor records its geometry in the settings saved below.
    if (forms_.OrvekMail) forms_.OrvekMail->close();

    if (State().startup.startupIncomplete == 0) {
        std::string error;
        if (SaveSettings(&error) == kSettingsCannotOpen) {
            forms_.seam.Show(CannotOpenSettingsMessage(PromptIcon::Question));
            return;
        }
    }
    if (forms_.AboutBox->isVisible()) forms_.AboutBox->close();
    if (forms_.Orvek2->isVisible()) forms_.Orvek2->close();
    forms_.seam.Help(HelpCommand::Quit);
}

void TOrvekan::BitBtn1Click() { ShowScreen(*forms_.Orvek1); }

void TOrvekan::ShowScreen(QWidget& screen) {
    screen.show();
    screen.raise();
    screen.activateWindow();
}
void TOrvekan::BitBtn2Click() { ShowScreen(*forms_.Orvek2); }
void TOrvekan::BitBtn3Click() { ShowScreen(*forms_.Orvekshu); }
void TOrvekan::BitBtn6Click() {
    if (forms_.OrvekMail) ShowScreen(*forms_.OrvekMail);
}

void TOrvekan::MailWindowsReady() {
    BitBtn6->setEnabled(true);
    BitBtn6->setToolTip(QString());
    K2->setEnabled(true);
}

void TOrvekan::BitBtn4Click() {
    State().viewer.viewerPickMode = 0;
    forms_.OrvekView->ShowWithFilters(kViewerFilter);
}

void TOrvekan::BitBtn5Click() {
    State().addressBook.addressBookPicks = 0;
    forms_.AddBook->show();
    forms_.AddBook->raise();
    forms_.AddBook->activateWindow();
}

void TOrvekan::D1Click() {
    if (forms_.seam.RunModal(*forms_.orveksetd) == QDialog::Accepted &&
        State().settings.settingsDirty == 1) {
        RefreshScreenDirectories();
    }
}

void TOrvekan::RefreshScreenDirectories() {
    forms_.Orvek1->ShowEncryptDir();
    forms_.Orvek2->ShowOutputDirectory(State().settings.decryptDir);
}

void TOrvekan::P1Click() {
    StartupState& s = State().startup;
    forms_.OrvekPass->ShowCurrentPublicPassword(s.ownPublicPassword);
    const std::string before = s.ownPublicPassword;
    if (forms_.seam.RunModal(*forms_.OrvekPass) != QDialog::Accepted) return;
    std::string error;
    if (!StoreOwnPublicPassword(s.programDir, s.ownPublicPassword, &error)) {
        // Keep what is stored and what is shown the same.
        s.ownPublicPassword = before;
        forms_.seam.Message("公開パスワードを保存できませんでした。\r\n" + error, kCaptionError,
                            PromptIcon::Exclamation);
    }
}

void TOrvekan::K2Click() {
    if (forms_.OrvekComd) forms_.seam.RunModal(*forms_.OrvekComd);
}

void TOrvekan::G1Click() { forms_.seam.RunModal(*forms_.AgeIdentity); }

void TOrvekan::KC1Click() { forms_.seam.Help(HelpCommand::Contents); }
void TOrvekan::KS1Click() { forms_.seam.Help(HelpCommand::KeywordSearch); }
void TOrvekan::KH2Click() { forms_.seam.Help(HelpCommand::HelpOnHelp); }
void TOrvekan::KA1Click() { forms_.seam.RunModal(*forms_.AboutBox); }

void TOrvekan::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TOrvekan::dropEvent(QDropEvent* event) {
    // Files dropped on the main window are for the shredder, the last file-picking screen.
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths.push_back(S(url.toLocalFile()));
    }
    if (paths.empty()) return;
    forms_.Orvekshu->TakeDroppedFiles(paths);
    if (isMinimized()) showNormal();
    event->acceptProposedAction();
    // The files went to the shredder's list: that window comes forward, so the person sees
    // where they went (and that nothing is shredded before 裁断 is pressed there).
    ShowScreen(*forms_.Orvekshu);
}

void TOrvekan::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TOrvekan::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    // A run is stopped before the program ends: its staged files go, its input stays, and the
    // program does not go on invisibly until the run would have finished.
    if (forms_.Orvek1->Running() || forms_.Orvek2->Running()) {
        const PromptAnswer answer = forms_.seam.Show(PromptMessage{
            "処理を実行中です。処理を中止して終了しますか？", kCaptionConfirm, PromptIcon::Question,
            PromptButtons::YesNo, true});
        if (answer != PromptAnswer::Yes) {
            event->ignore();
            return;
        }
        forms_.Orvek1->CancelRun();
        forms_.Orvek2->CancelRun();
    }
    closed_ = true;
    FormClose();
    event->accept();
    emit LauncherClosed();
}

}  // namespace orvekan
