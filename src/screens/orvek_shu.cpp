#include "screens/orvek_shu.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>

#include "screens/about_box.h"
#include "screens/batch_questions.h"
#include "screens/batch_report.h"
#include "screens/file_picking_panel.h"
#include "screens/forms.h"
#include "screens/pipeline_runner.h"
#include "screens/progress_dialog.h"
#include "screens/shredder_steps.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

constexpr int kToolBarHeight = 34;

}  // namespace

TOrvekshu::~TOrvekshu() { delete runner_; }

TOrvekshu::TOrvekshu(Forms& forms) : QMainWindow(nullptr), forms_(forms) {
    setObjectName("Orvekshu");
    setWindowTitle(Q("ﾃﾞｰﾀ･ｼｭﾚｯﾀﾞｰ"));
    setWindowIcon(ProgramIcon());

    auto item = [this](QMenu* menu, const char* name, const char* text, auto click) {
        QAction* action = menu->addAction(Q(text), this, click);
        action->setObjectName(name);
        return action;
    };
    KF1 = menuBar()->addMenu(Q("ファイル(&F)"));
    KF1->setObjectName("KF1");
    KR1 = item(KF1, "KR1", "裁断実行(&R)...", &TOrvekshu::SpeedButton2Click);
    KF1->addSeparator();
    KX1 = item(KF1, "KX1", "終了(&X)", &QWidget::close);
    KH1 = menuBar()->addMenu(Q("ヘルプ(&H)"));
    KH1->setObjectName("KH1");
    KC1 = item(KH1, "KC1", "目次(&C)", &TOrvekshu::KC1Click);
    KS1 = item(KH1, "KS1", "キーワードで検索(&S)...", &TOrvekshu::KS1Click);
    KH2 = item(KH1, "KH2", "ヘルプの使い方(&H)", &TOrvekshu::KH2Click);
    KH1->addSeparator();
    KA2 = item(KH1, "KA2", "バージョン情報(&A)...", &TOrvekshu::KA2Click);

    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    setCentralWidget(client);
    auto tool = [&](const char* name, const char* hint, QStyle::StandardPixmap icon, int x) {
        auto* b = Place<QToolButton>(client, name, {x, 4, 28, 26});
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(Q(hint));
        b->setAccessibleName(Q(hint));
        b->setAutoRaise(true);
        return b;
    };
    SpeedButton2 = tool("SpeedButton2", "裁断実行", QStyle::SP_TrashIcon, 6);
    SpeedButton3 = tool("SpeedButton3", "ヘルプ", QStyle::SP_MessageBoxQuestion, 44);
    connect(SpeedButton2, &QToolButton::clicked, this, &TOrvekshu::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TOrvekshu::SpeedButton3Click);
    auto* rule = Place<QFrame>(client, "Bevel1", {0, kToolBarHeight - 2, FilePickingPanel::kWidth, 2});
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    Panel = new FilePickingPanel(forms_.seam, kFilter, client);
    Panel->setObjectName("Panel");
    Panel->move(0, kToolBarHeight);
    // Opens in the person's home folder, where their own files are.
    Panel->SetDirectory(S(QDir::homePath()));
    client->setFixedSize(FilePickingPanel::kWidth, kToolBarHeight + FilePickingPanel::kHeight);

    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &TOrvekshu::SpeedButton3Click);

    runner_ = new PipelineRunner(forms_.seam, this);
    Progress = new TProgressDialog("裁断", this, &forms_.seam);
    connect(runner_, &PipelineRunner::Progress, Progress, &TProgressDialog::SetProgress);
    connect(Progress, &TProgressDialog::CancelRequested, this, &TOrvekshu::CancelRun);

    setFixedSize(client->width(), client->height() + menuBar()->sizeHint().height());
}

// The state of one run, kept while the run goes on.
struct TOrvekshu::Run {
    explicit Run(TOrvekshu& window)
        : wait(std::in_place, window.forms_.seam), busy(std::in_place, window), questions(window.forms_.seam, "すべて裁断") {}
    std::optional<WaitCursor> wait;
    std::optional<BusyWindow> busy;
    // The question comes from the worker and is shown on this thread.
    BatchQuestions questions;
    std::unique_ptr<ShredListRun> list;
    int number = 0;  // of the file at hand, for the progress dialog
};

void TOrvekshu::SpeedButton2Click() {
    if (running_) return;
    running_ = true;
    runner_->ClearCancel();
    run_ = std::make_unique<Run>(*this);
    const std::vector<std::string> entries = Panel->Entries();
    Progress->Begin(entries);
    WorkRunner runner = [this](const std::string& path, PipelineWork work, std::function<void()> then) {
        Progress->ShowFile(++run_->number, path);
        const std::string programDir = State().startup.programDir;
        return runner_->Start(
            [work = std::move(work), programDir](const ProgressCallback& progress, UserPrompt& prompt) {
                work(PipelineContext{programDir, progress}, prompt);
            },
            std::move(then), &run_->questions);
    };
    run_->list = std::make_unique<ShredListRun>(entries, forms_.seam, run_->questions, std::move(runner),
                                                [this](const ShredRun& run) { ListEnded(run); });
    run_->list->Start();
}

void TOrvekshu::ListEnded(const ShredRun& run) {
    Progress->End();
    run_->busy.reset();
    run_->wait.reset();
    // The list keeps exactly the declined and failed files, those a stop left unreached, and
    // the files dropped on it while the run went on.
    if (!run.destroyed.empty()) {
        const std::vector<std::string> rest = WithoutTaken(Panel->Entries(), run.destroyed);
        Panel->Clear();
        Panel->AddFiles(rest);
        // The file list is read anew: destroyed files leave it, the others stay.
        Panel->Edit1Change();
    }
    // The run's state goes once its last step has returned.
    QTimer::singleShot(0, this, [this] {
        if (!running_) run_.reset();
    });
    running_ = false;
    if (const std::optional<PromptMessage> summary = ShredRunSummary(run)) forms_.seam.Show(*summary);
    emit RunEnded();
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void TOrvekshu::CancelRun() {
    // The file being overwritten is finished: half overwritten, it would be neither whole nor
    // gone. The run stops after it; the others stay listed.
    if (run_ != nullptr) run_->questions.Stop();
    runner_->Cancel();
}

void TOrvekshu::TakeDroppedFiles(const std::vector<std::string>& paths) {
    Panel->AddFiles(paths);
    if (isMinimized()) showNormal();
}

void TOrvekshu::SpeedButton3Click() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }
void TOrvekshu::KC1Click() { forms_.seam.Help(HelpCommand::Contents); }
void TOrvekshu::KS1Click() { forms_.seam.Help(HelpCommand::KeywordSearch); }
void TOrvekshu::KH2Click() { forms_.seam.Help(HelpCommand::HelpOnHelp); }
void TOrvekshu::KA2Click() { forms_.seam.RunModal(*forms_.AboutBox); }

void TOrvekshu::closeEvent(QCloseEvent* event) {
    // A file being overwritten is finished first; the window hides once the run ends.
    if (running_) {
        // The run stops after the file at hand; the others stay listed.
        CancelRun();
        closePending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace orvekan
