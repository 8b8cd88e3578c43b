/*
 * Builds the decryption window and runs one decryption at a time, either for the file in Edit1 or
 * for every entry of the batch selection window. Opening a container, whether from the open
 * dialog, the viewer or a file handed over at activation, goes through Prepare, which fills the
 * fields through the DecryptionView methods at the end of the file. SpeedButton2Click creates a
 * Run whose DecryptionBatch reaches the worker thread through the closure that Runner returns.
 * BatchEnded tears the run down, trims the batch list and carries out a close asked for meanwhile.
 * The settings in State() hold the output folder and the two tick boxes, and each change the user
 * makes marks them dirty.
 */
#include "screens/orvek2.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>

#include "common/file_name.h"
#include "screens/about_box.h"
#include "screens/age_passphrase_query.h"
#include "screens/batch_questions.h"
#include "screens/decryption_batch.h"
#include "screens/orvek1.h"
#include "screens/add_book.h"
#include "screens/file_picking_panel.h"
#include "screens/forms.h"
#include "screens/orvek22.h"
#include "screens/selected_files.h"
#include "screens/orvek_dir.h"
#include "screens/orvek_view.h"
#include "screens/pipeline_runner.h"
#include "screens/progress_dialog.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "screens/window_logic.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

constexpr int kClientWidth = 500;
constexpr int kClientHeight = 360;
// The sunken rule below the tool bar is drawn from this height: it sits at 34 - 2 = 32 pixels from
// the top and is 2 pixels high.
constexpr int kToolBarHeight = 34;

}  // namespace

// The runner goes first: a job still running is stopped and waited for while the run's state,
// which its questions may reach, is still there.
TOrvek2::~TOrvek2() { delete runner_; }

// Builds the menus, the tool bar and the fields, then the runner and the progress dialog, and
// calls FormCreate last, because FormCreate writes to Edit8 and to check boxes created here.
TOrvek2::TOrvek2(Forms& forms) : QMainWindow(nullptr), forms_(forms) {
    setObjectName("Orvek2");
    setWindowTitle(Q("復号化"));
    setWindowIcon(ProgramIcon());

    // Binds each menu item to a member handler, so a menu item and its tool button share one
    // handler (KO1 and SpeedButton1 both call SpeedButton1Click).
    auto item = [this](QMenu* menu, const char* name, const char* text, void (TOrvek2::*click)()) {
        return MenuItem(menu, name, text, this, click);
    };
    KF1 = menuBar()->addMenu(Q("ファイル(&F)"));
    KF1->setObjectName("KF1");
    KO1 = item(KF1, "KO1", "開く(&O)...", &TOrvek2::SpeedButton1Click);
    KS1 = item(KF1, "KS1", "一括選択(&M)...", &TOrvek2::SpeedButton4Click);
    KA1 = item(KF1, "KA1", "復号化実行(&R)", &TOrvek2::SpeedButton2Click);
    KF1->addSeparator();
    K1 = item(KF1, "K1", "出力場所の変更(&A)...", &TOrvek2::K1Click);
    KH1 = menuBar()->addMenu(Q("ヘルプ(&H)"));
    KH1->setObjectName("KH1");
    KC1 = item(KH1, "KC1", "目次(&C)", &TOrvek2::KC1Click);
    KS2 = item(KH1, "KS2", "キーワードで検索(&S)...", &TOrvek2::KS2Click);
    KH2 = item(KH1, "KH2", "ヘルプの使い方(&H)", &TOrvek2::KH2Click);
    KH1->addSeparator();
    KA2 = item(KH1, "KA2", "バージョン情報(&A)...", &TOrvek2::KA2Click);

    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    // The tool bar: open, batch, run, viewer, then help set apart.
    struct Tool {
        QToolButton** button;
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        int x;
        void (TOrvek2::*click)();
    };
    const Tool tools[] = {
        {&SpeedButton1, "SpeedButton1", "ﾌｧｲﾙを開く", QStyle::SP_DialogOpenButton, 6, &TOrvek2::SpeedButton1Click},
        {&SpeedButton4, "SpeedButton4", "一括選択", QStyle::SP_FileDialogListView, 36, &TOrvek2::SpeedButton4Click},
        {&SpeedButton2, "SpeedButton2", "復号化実行", QStyle::SP_MediaPlay, 74, &TOrvek2::SpeedButton2Click},
        {&SpeedButton5, "SpeedButton5", "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ", QStyle::SP_FileDialogDetailedView, 112,
         &TOrvek2::SpeedButton5Click},
        {&SpeedButton3, "SpeedButton3", "ヘルプ", QStyle::SP_MessageBoxQuestion, 150, &TOrvek2::SpeedButton3Click},
    };
    // Each created button is written back through the table's pointer, so the named member
    // (SpeedButton1 and the rest) holds it after the loop.
    for (const Tool& t : tools) {
        auto* b = Place<QToolButton>(client, t.name, {t.x, 4, 28, 26});
        b->setIcon(style()->standardIcon(t.icon));
        b->setToolTip(Q(t.hint));
        b->setAccessibleName(Q(t.hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, t.click);
        *t.button = b;
    }
    auto* rule = Place<QFrame>(client, "Bevel1", {0, kToolBarHeight - 2, kClientWidth, 2});
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    // The fields, one row each; the signer's key and name share a row.
    struct Row {
        QLineEdit** edit;
        const char* name;
        const char* label;
        int y, x, w;
    };
    // The labels take the first 118 pixels; wide fields fill the rest less a 10 pixel margin: 500
    // - 118 - 10 = 372.
    const int left = 118, wide = kClientWidth - left - 10;
    const Row rows[] = {
        {&Edit1, "Edit1", "入力ファイル名", 44, left, wide},
        {&Edit2, "Edit2", "出力ファイル名", 74, left, wide},
        {&Edit3, "Edit3", "文書タイトル", 112, left, wide},
        {&Edit5, "Edit5", "From:(発信者名)", 142, left, 250},
        {&Edit6, "Edit6", "To  :(宛先名)", 172, left, 250},
        {&Edit7, "Edit7", "署名者(ﾊﾟｽﾜｰﾄﾞ)", 202, left, 84},
        {&Edit4, "Edit4", "非公開ﾊﾟｽﾜｰﾄﾞ", 240, left, 84},
        {&Edit8, "Edit8", "出力場所", 294, left, wide},
    };
    // Labels[0..7] follow the eight rows and are named Label1 to Label8 through i + 1.
    int i = 0;
    for (const Row& r : rows) {
        Labels[i] = Place<QLabel>(client, QString("Label%1").arg(i + 1), {10, r.y, left - 14, 24}, Q(r.label));
        auto* edit = Place<QLineEdit>(client, r.name, {r.x, r.y, r.w, 24});
        // Every field starts read-only; only Edit4 is made writable below.
        edit->setReadOnly(true);
        *r.edit = edit;
        ++i;
    }
    // Edit9 shares the signer row (y 202) with Edit7, so it has no label and Labels[8] stays null.
    Edit9 = Place<QLineEdit>(client, "Edit9", {left + 90, 202, 160, 24});
    Edit9->setReadOnly(true);
    Labels[8] = nullptr;
    Button1 = Place<QPushButton>(client, "Button1", {left + 256, 201, 60, 26}, Q("参照"));
    Button1->setAutoDefault(false);

    // The private password: the only field the user types in.
    Edit4->setReadOnly(false);
    Edit4->setEchoMode(QLineEdit::Password);
    LimitField(Edit4, 8, FieldKind::PrivatePassword);
    // Enter in the password field starts the run, just as the run button does.
    connect(Edit4, &QLineEdit::returnPressed, this, &TOrvek2::SpeedButton2Click);

    GroupBox1 = Place<QGroupBox>(client, "GroupBox1", {left + 100, 230, 180, 52}, Q("入力ﾌｧｲﾙの削除"));
    CheckBox6 = Place<QCheckBox>(GroupBox1, "CheckBox6", {12, 24, 160, 20}, Q("復号化後に削除する"));
    CheckBox5 = Place<QCheckBox>(client, "CheckBox5", {left, 328, 160, 22}, Q("ﾌｧｲﾙ設定を保存"));
    // A tick set by the program counts like a click.
    connect(CheckBox5, &QCheckBox::toggled, this, &TOrvek2::CheckBox5Click);
    connect(CheckBox6, &QCheckBox::toggled, this, &TOrvek2::CheckBox6Click);
    connect(Button1, &QPushButton::clicked, this, &TOrvek2::Button1Click);

    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &TOrvek2::SpeedButton3Click);

    // The progress dialog follows the runner's Progress signal, and its cancel request reaches the
    // runner through CancelRun.
    runner_ = new PipelineRunner(forms_.seam, this);
    Progress = new TProgressDialog("復号化", this, &forms_.seam);
    connect(runner_, &PipelineRunner::Progress, Progress, &TProgressDialog::SetProgress);
    connect(Progress, &TProgressDialog::CancelRequested, this, &TOrvek2::CancelRun);

    // The menu bar's height is added so that the client area keeps its full 500 by 360.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    FormCreate();
}

// Clears the previous container's source name and the count of failed passwords, then restores the
// tick boxes. The toggled connections already exist, so a restored tick runs CheckBox5Click or
// CheckBox6Click, marking the settings dirty and writing the same value back.
void TOrvek2::FormCreate() {
    Settings& s = State().settings;
    State().decryption.containerSummary.header.sourceName.clear();
    State().decryption.passwordFailures = 0;
    Edit8->setText(Q(s.decryptDir));
    CheckBox5->setChecked(IsYes(s.check7));
    if (CheckBox5->isChecked()) {
        CheckBox6->setChecked(IsYes(s.check8));
    } else {
        s.check8 = "False";
        CheckBox6->setChecked(false);
    }
    openDirectory_ = ContainerFolder();
}

// Runs on every activation (see changeEvent) and after a viewer pick.
void TOrvek2::FormActivate() {
    // A file handed over while a run goes on waits for the next activation.
    if (running_) return;
    StartupState& startup = State().startup;
    if (!startup.startupFile.empty()) {
        // The startup file is copied and cleared before Prepare, so an activation caused by a
        // message Prepare shows does not open the same file a second time.
        const std::string file = startup.startupFile;
        startup.startupFile.clear();
        Prepare(file);
    }
    // Focus goes to the password, the only field the user types in.
    Edit4->setFocus();
}

void TOrvek2::FormClose() {
    Edit4->clear();
    if (forms_.Orvek22->isVisible()) forms_.Orvek22->close();
    if (forms_.OrvekView->isVisible()) forms_.OrvekView->close();
    if (forms_.AddBook->isVisible()) forms_.AddBook->close();
}

// Built fresh on each call, so it reflects the current output folder and settings; it carries the
// runner's cancel flag into the decryption steps.
DecryptionSetup TOrvek2::Setup() const {
    return DecryptionSetup{State().settings.homeDir, State().settings.decryptDir,
                           State().startup.archiverAvailable != 0, runner_->CancelFlag(),
                           State().startup.ownPublicPassword};
}

void TOrvek2::CancelRun() { runner_->Cancel(); }

void TOrvek2::Prepare(const std::string& path) {
    ShowInput(path);
    // The single path is passed as a one-element span over `path`.
    PrepareContainer({&path, 1}, Setup(), State().decryption, *this, DecryptMoment::Opening, forms_.seam);
}

void TOrvek2::SpeedButton1Click() {
    FileDialogRequest request;
    request.caption = "開く";
    // PickerFolder receives the shown input path and the folder last opened from; a cancelled
    // dialog changes nothing, and a chosen file's folder becomes the next starting folder.
    request.directory = PickerFolder(S(Edit1->text()), openDirectory_);
    request.fileName = "*.cry";
    request.filter = kOpenFilter;
    const std::optional<std::string> chosen = forms_.seam.OpenFileName(request);
    if (!chosen) return;
    openDirectory_ = std::string(PathDir(*chosen));
    Prepare(*chosen);
}

// The state of one run, kept while the run goes on.
struct TOrvek2::Run {
    // The wait cursor and the busy state are optionals, so BatchEnded can release them before the
    // Run itself is destroyed.
    explicit Run(TOrvek2& window)
        : wait(std::in_place, window.forms_.seam), busy(std::in_place, window), questions(window.forms_.seam) {}
    std::optional<WaitCursor> wait;
    std::optional<BusyWindow> busy;
    BatchQuestions questions;
    std::unique_ptr<DecryptionBatch> batch;
    bool fromList = false;  // a batch from the batch selection
    size_t count = 1;       // files in the run
    int fileNumber = 0;     // of the file at hand, for the progress dialog
    std::string runningFile;
};

WorkRunner TOrvek2::Runner() {
    // Each pipeline step calls this closure with the file it works on. The progress dialog
    // advances only when the path changes, so steps for a.cry, a.cry, b.cry show file numbers 1
    // and 2.
    return [this](const std::string& path, PipelineWork work, std::function<void()> then) {
        Run& run = *run_;
        if (path != run.runningFile) {
            run.runningFile = path;
            Progress->ShowFile(++run.fileNumber, path);
        }
        // programDir and the cancel flag are copied into the work closure, so the worker-side
        // lambda reads nothing from State().
        const std::string programDir = State().startup.programDir;
        const std::atomic<bool>* cancel = runner_->CancelFlag();
        return runner_->Start(
            [work = std::move(work), programDir, cancel](const ProgressCallback& progress, UserPrompt& prompt) {
                PipelineContext context{programDir, progress};
                context.cancel = cancel;
                work(context, prompt);
            },
            std::move(then), run.fromList ? static_cast<UserPrompt*>(&run.questions) : nullptr);
    };
}

void TOrvek2::SpeedButton2Click() {
    // One run at a time in the whole program: a run on the other screen may be writing, or
    // about to shred, the very file this one would read.
    if (running_ || forms_.Orvek1->Running()) {
        forms_.seam.Show(RunGoingOnMessage());
        return;
    }
    // Set before anything else, so a second click, FormActivate or closeEvent during setup sees a
    // run under way.
    running_ = true;
    runner_->ClearCancel();
    run_ = std::make_unique<Run>(*this);
    // An empty batch list means a single run for the file in Edit1; otherwise every list entry is
    // run and Edit1 only fills the request.
    const std::vector<std::string> paths = forms_.Orvek22->Panel->Entries();
    run_->fromList = !paths.empty();
    run_->count = paths.empty() ? 1 : paths.size();
    Progress->Begin(paths.empty() ? std::vector<std::string>{S(Edit1->text())} : paths);
    DecryptionBatch::Request request{paths, S(Edit1->text()), S(Edit2->text()), CheckBox6->isChecked(), Setup()};
    DecryptionView& view = *this;
    run_->batch = std::make_unique<DecryptionBatch>(std::move(request), State().decryption, view, forms_.seam,
                                                    Runner(), run_->fromList ? &run_->questions : nullptr,
                                                    [this](int) { BatchEnded(); });
    run_->batch->Start();
}

void TOrvek2::BatchEnded() {
    Run& run = *run_;
    const BatchReport& report = run.batch->Report();
    // Example: with a, b and c listed and a stop after a, only a is taken, so b and c stay in the
    // list together with any file added while the run went on.
    if (run.fromList) {
        // The files a stop or "中止" left alone stay in the list, and so do files added
        // meanwhile.
        std::vector<std::string> taken;
        for (const BatchReport::Entry& e : report.Entries()) {
            if (e.outcome != BatchReport::Outcome::kNotRun) taken.push_back(e.path);
        }
        FilePickingPanel& batch = *forms_.Orvek22->Panel;
        const std::vector<std::string> rest = WithoutTaken(batch.Entries(), taken);
        batch.Clear();
        batch.AddFiles(rest);
    }
    Progress->End();
    run.busy.reset();
    run.wait.reset();
    // A summary appears only for more than one file or after a stop; a single file's outcome has
    // already been shown by its steps.
    if (run.count > 1 || report.Stopped()) forms_.seam.Show(report.Summary("復号化"));
    // The run's state goes once its last step has returned.
    QTimer::singleShot(0, this, [this] {
        if (!running_) run_.reset();
    });
    // Cleared before RunEnded and the pending close, so listeners and closeEvent see the run as
    // over.
    running_ = false;
    // A refused or emptied password is typed again at once.
    if (Edit4->text().isEmpty()) {
        activateWindow();
        Edit4->setFocus();
    }
    emit RunEnded();
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void TOrvek2::K1Click() {
    Torvekdir& dir = *forms_.orvekdir;
    dir.SetDirectory(State().settings.homeDir);
    // The directory dialog starts at the home folder, and nothing changes unless it is accepted.
    if (forms_.seam.RunModal(dir) != QDialog::Accepted) return;
    Settings& s = State().settings;
    // The chosen folder is stored with a trailing slash and marks the settings dirty.
    s.decryptDir = WithTrailingSlash(dir.Directory());
    s.settingsDirty = 1;
    Edit8->setText(Q(s.decryptDir));
    // The output path is settled again only when one is shown, so an empty screen stays empty.
    if (Edit2->text().isEmpty()) return;
    const std::string input = S(Edit1->text());
    ShowOutput(SettleOutput({&input, 1}, s.decryptDir, State().decryption.containerSummary, forms_.seam));
}

void TOrvek2::ShowOutputDirectory(const std::string& directory) { Edit8->setText(Q(directory)); }

void TOrvek2::CheckBox5Click() {
    Settings& s = State().settings;
    s.settingsDirty = 1;
    s.check7 = YesNo(CheckBox5->isChecked());
}

void TOrvek2::CheckBox6Click() {
    Settings& s = State().settings;
    s.settingsDirty = 1;
    s.check8 = YesNo(CheckBox6->isChecked());
}

// The batch selection opens with the current input path.
void TOrvek2::SpeedButton4Click() { forms_.Orvek22->OpenFor(S(Edit1->text())); }

void TOrvek2::SpeedButton5Click() {
    // viewerPickMode is set to 1 before the viewer opens.
    State().viewer.viewerPickMode = 1;
    // The viewer is made after this screen: the link is made at the first opening.
    connect(forms_.OrvekView.get(), &TOrvekView::FilePicked, this, &TOrvek2::TakePickedFile,
            Qt::UniqueConnection);
    forms_.OrvekView->ShowWithFilters(kViewerFilter, this);
}

void TOrvek2::TakePickedFile() {
    // The viewer hid itself with the container in `StartupFile`; this screen comes forward and
    // takes it, also where no window manager hands the activation back.
    // A pick belongs to the window that opened the viewer last.
    if (forms_.OrvekView->Opener() != this || !isVisible()) return;
    show();
    raise();
    activateWindow();
    // FormActivate then takes the container from StartupFile and prepares it.
    FormActivate();
}

void TOrvek2::Button1Click() {
    // The count of address-book picks is reset to zero before the book is shown.
    State().addressBook.addressBookPicks = 0;
    forms_.AddBook->show();
    forms_.AddBook->raise();
    forms_.AddBook->activateWindow();
}

void TOrvek2::SpeedButton3Click() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }
void TOrvek2::KC1Click() { forms_.seam.Help(HelpCommand::Contents); }
void TOrvek2::KS2Click() { forms_.seam.Help(HelpCommand::KeywordSearch); }
void TOrvek2::KH2Click() { forms_.seam.Help(HelpCommand::HelpOnHelp); }
void TOrvek2::KA2Click() { forms_.seam.RunModal(*forms_.AboutBox); }

void TOrvek2::ShowInput(const std::string& path) { Edit1->setText(Q(path)); }
void TOrvek2::ShowOutput(const std::string& path) { Edit2->setText(Q(path)); }

void TOrvek2::ShowContainer(const ContainerView& view) {
    Edit3->setText(Q(view.title));
    Edit5->setText(Q(view.fromName));
    Edit6->setText(Q(view.toName));
    Edit7->setText(Q(view.signerKey));
    Edit9->setText(Q(view.signerName));
}

void TOrvek2::ClearScreen() {
    // Edit4 and Edit8 are left alone: the password is cleared separately and the output location
    // stays.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit5, Edit6, Edit7, Edit9}) e->clear();
}

std::string TOrvek2::Password() const { return S(Edit4->text()); }
void TOrvek2::ClearPassword() { Edit4->clear(); }
std::optional<std::string> TOrvek2::AgePassphrase(const std::string& path) {
    return TAgePassphraseQuery::Ask(forms_.seam, path, this);
}

void TOrvek2::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Every activation of this window runs FormActivate, including one that comes back from a
    // dialog.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TOrvek2::closeEvent(QCloseEvent* event) {
    // The run goes on to its end with the password it read; the window closes after it.
    if (running_) {
        closePending_ = true;
        event->ignore();
        return;
    }
    // FormClose clears the password and closes the batch selection, viewer and address book when
    // they are shown.
    FormClose();
    event->accept();
}

}  // namespace orvekan
