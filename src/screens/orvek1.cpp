/*
 * Builds and drives the encryption window: a fixed-size layout of menus, tool buttons, fields and
 * option boxes whose states are mirrored into the stored settings. It runs encryption either for
 * the one file in Edit1 or for every entry of the Orvek12 list. Output names come from
 * SettleOutput, which uses the batch's inputs, questions and already written outputs while a batch
 * runs, and the seam's prompt otherwise. Runs go through PipelineRunner with the progress dialog.
 * Only one run may go on across this window and Orvek2, and closing during a run waits for it to
 * end. Each activation applies the address book pick, a startup file and the age panel's refresh.
 */
#include "screens/orvek1.h"

#include <ctime>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include "common/file_name.h"
#include "engine/container.h"
#include "engine/output_settling.h"
#include "engine/pipelines.h"
#include "engine/run_outputs.h"
#include "engine/shredding.h"
#include "screens/about_box.h"
#include "screens/age_encryption_panel.h"
#include "screens/age_encryption_steps.h"
#include "screens/batch_questions.h"
#include "screens/add_book.h"
#include "screens/encryption_checks.h"
#include "screens/file_picking_panel.h"
#include "screens/forms.h"
#include "screens/menu_item_help.h"
#include "screens/orvek12.h"
#include "screens/selected_files.h"
#include "screens/orvek2.h"
#include "screens/orvek_dir.h"
#include "screens/orvek_sign.h"
#include "screens/orvek_view.h"
#include "screens/pipeline_runner.h"
#include "screens/progress_dialog.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "screens/window_logic.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

constexpr int kClientWidth = 472;
constexpr int kClientHeight = 420;
// The title, sender and recipient fields are limited through LimitField to this many characters,
// and the public password to kPasswordLimit ASCII characters.
constexpr size_t kTextLimit = 30;
constexpr size_t kPasswordLimit = 8;

}  // namespace

// Messages go through recorder_, so RunBatch can later take a shown refusal back with TakeReason
// as the entry's failure reason.
TOrvek1::TOrvek1(Forms& forms) : QMainWindow(nullptr), forms_(forms), recorder_(forms.seam) {
    setObjectName("Orvek1");
    setWindowTitle(Q("暗号化"));
    runner_ = new PipelineRunner(forms_.seam, this);
    Progress = new TProgressDialog("暗号化", this, &forms_.seam);
    // The runner's progress reaches the dialog, and the dialog's cancel reaches the runner through
    // CancelRun.
    connect(runner_, &PipelineRunner::Progress, Progress, &TProgressDialog::SetProgress);
    connect(Progress, &TProgressDialog::CancelRequested, this, &TOrvek1::CancelRun);

    BuildMenus();
    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);
    BuildTools();
    BuildFields();
    // The window is the client area plus the menu bar; for example, a 22-pixel bar gives a 472 x
    // 442 window.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    // The window's F1 opens its own help context; inside an open menu the filter from
    // EnableMenuItemHelp takes the key instead.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &TOrvek1::SpeedButton3Click);
    // Runs after BuildFields has connected the boxes, so each box that FormCreate restores runs
    // its change handling.
    FormCreate();
}

TOrvek1::~TOrvek1() = default;

void TOrvek1::BuildMenus() {
    // Wraps MenuItem so each line below gives only the item's name, its text and the member it
    // calls.
    auto item = [this](QMenu* menu, const char* name, const char* text, void (TOrvek1::*click)()) {
        return MenuItem(menu, name, text, this, click);
    };
    F1 = menuBar()->addMenu(Q("ファイル(&F)"));
    F1->setObjectName("F1");
    O1 = item(F1, "O1", "開く(&O)...", &TOrvek1::SpeedButton1Click);
    M1 = item(F1, "M1", "一括選択(&M)...", &TOrvek1::SpeedButton4Click);
    R1 = item(F1, "R1", "暗号化実行(&R)", &TOrvek1::SpeedButton2Click);
    F1->addSeparator();
    A1 = item(F1, "A1", "出力場所の変更(&A)...", &TOrvek1::A1Click);
    KH1 = menuBar()->addMenu(Q("ヘルプ(&H)"));
    KH1->setObjectName("KH1");
    KC1 = item(KH1, "KC1", "目次(&C)", &TOrvek1::KC1Click);
    KS1 = item(KH1, "KS1", "キーワードで検索(&S)...", &TOrvek1::KS1Click);
    KH2 = item(KH1, "KH2", "ヘルプの使い方(&H)", &TOrvek1::KH2Click);
    KH1->addSeparator();
    KA1 = item(KH1, "KA1", "バージョン情報(&A)...", &TOrvek1::KA1Click);
    SetMenuItemHelpContext(O1, kOpenHelpContext);
    SetMenuItemHelpContext(KC1, kContentsHelpContext);
    // F1 in either menu opens the item's own context for O1 and KC1, and kHelpContext for every
    // other item.
    for (QMenu* menu : {F1, KH1}) EnableMenuItemHelp(menu, kHelpContext, forms_.seam);
}

void TOrvek1::BuildTools() {
    QWidget* client = centralWidget();
    struct Tool {
        QToolButton** button;
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        int x;
        void (TOrvek1::*click)();
    };
    // Each entry names the member to fill through `button`; every button is 28 x 28 at y 4 and its
    // own x.
    const Tool tools[] = {
        {&SpeedButton1, "SpeedButton1", "ﾌｧｲﾙを開く", QStyle::SP_DialogOpenButton, 6,
         &TOrvek1::SpeedButton1Click},
        {&SpeedButton4, "SpeedButton4", "一括選択", QStyle::SP_FileDialogListView, 36,
         &TOrvek1::SpeedButton4Click},
        {&SpeedButton2, "SpeedButton2", "暗号化実行", QStyle::SP_MediaPlay, 72,
         &TOrvek1::SpeedButton2Click},
        {&SpeedButton5, "SpeedButton5", "暗号化ﾌｧｲﾙ･ﾋﾞｭｰｱ", QStyle::SP_FileDialogDetailedView, 108,
         &TOrvek1::SpeedButton5Click},
        {&SpeedButton3, "SpeedButton3", "ヘルプ", QStyle::SP_DialogHelpButton, 144,
         &TOrvek1::SpeedButton3Click},
    };
    for (const Tool& t : tools) {
        auto* b = Place<QToolButton>(client, t.name, {t.x, 4, 28, 28});
        // The help button is recognised by its member's address and gets HelpGlyph instead of a
        // style icon.
        b->setIcon(t.button == &SpeedButton3 ? HelpGlyph() : style()->standardIcon(t.icon));
        b->setToolTip(Q(t.hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, t.click);
        *t.button = b;
    }
}

void TOrvek1::BuildFields() {
    QWidget* c = centralWidget();
    auto field = [c](const char* labelName, const char* label, const char* name, int y, int width) {
        Place<QLabel>(c, labelName, {10, y, 100, 24}, Q(label));
        return Place<QLineEdit>(c, name, {112, y, width, 24});
    };
    Edit1 = field("Label1", "入力ファイル名", "Edit1", 40, 350);
    Edit2 = field("Label2", "出力ファイル１", "Edit2", 68, 350);
    Edit3 = field("Label3", "出力ファイル２", "Edit3", 96, 350);
    // The file fields cannot be typed in; only picking and SettleOutput fill them.
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setEnabled(false);
    Edit9 = field("Label9", "文書タイトル", "Edit9", 132, 350);
    Edit5 = field("Label5", "From:(発信者名)", "Edit5", 160, 210);
    Edit6 = field("Label6", "To  :(宛先名)", "Edit6", 188, 210);
    Edit4 = field("Label4", "公開ﾊﾟｽﾜｰﾄﾞ", "Edit4", 216, 100);
    for (QLineEdit* e : {Edit9, Edit5, Edit6}) LimitField(e, kTextLimit, FieldKind::Text);
    LimitField(Edit4, kPasswordLimit, FieldKind::Ascii);
    QFont mincho(Q("ＭＳ 明朝"), 10);
    Edit4->setFont(mincho);
    Button1 = Place<QPushButton>(c, "Button1", {218, 215, 60, 26}, Q("参照"));
    Button1->setAutoDefault(false);
    CheckBox4 = Place<QCheckBox>(c, "CheckBox4", {332, 160, 130, 24}, Q("発信者名を保存"));
    CheckBox3 = Place<QCheckBox>(c, "CheckBox3", {332, 188, 130, 24}, Q("宛先を保存"));

    auto group = [c](const char* name, const char* title, int x, int width) {
        return Place<QGroupBox>(c, name, {x, 250, width, 74}, Q(title));
    };
    QGroupBox* types = group("GroupBox1", "出力ﾌｧｲﾙの種類", 10, 116);
    CheckBox1 = Place<QCheckBox>(types, "CheckBox1", {10, 22, 102, 22}, Q("バイナリー形式"));
    CheckBox2 = Place<QCheckBox>(types, "CheckBox2", {10, 46, 102, 22}, Q("テキスト形式"));
    QGroupBox* removal = group("GroupBox2", "入力ﾌｧｲﾙの削除", 132, 140);
    CheckBox6 = Place<QCheckBox>(removal, "CheckBox6", {10, 22, 128, 22}, Q("暗号化後に削除する"));
    QGroupBox* signing = group("GroupBox3", "文書に署名", 278, 88);
    CheckBox7 = Place<QCheckBox>(signing, "CheckBox7", {10, 22, 76, 22}, Q("署名する"));
    QGroupBox* packing = group("GroupBox4", "ファイル圧縮", 372, 90);
    CheckBox8 = Place<QCheckBox>(packing, "CheckBox8", {10, 22, 80, 22}, Q("圧縮する"));

    Edit8 = field("Label8", "出力場所", "Edit8", 336, 230);
    Edit8->setEnabled(false);
    CheckBox5 = Place<QCheckBox>(c, "CheckBox5", {350, 336, 116, 24}, Q("ﾌｧｲﾙ設定を保存"));
    AgePanel = Place<AgeEncryptionPanel>(
        c, "AgePanel", {12, 364, 452, 52}, forms_.seam,
        AgeEncryptionPanel::ScreenControls{CheckBox1, CheckBox2, Edit6, {Edit9, Edit5, Edit4, CheckBox7, CheckBox8}});
    // Switching mode renames the outputs of an input already chosen, because an age output keeps
    // the input's whole name.
    connect(AgePanel, &AgeEncryptionPanel::ModeChanged, this, [this] {
        if (!Edit1->text().isEmpty()) SettleOutputs(S(Edit1->text()));
    });

    Settings& s = State().settings;
    // A box set by the program runs the same handling as a click.
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this, &s] { FormatBoxChanged(CheckBox1, Edit2, ".CRY", s.check4); });
    connect(CheckBox2, &QCheckBox::toggled, this,
            [this, &s] { FormatBoxChanged(CheckBox2, Edit3, ".TXT", s.check5); });
    // Each of these boxes only writes its yes/no into its settings member; member pointers let one
    // loop wire all six.
    const std::pair<QCheckBox*, std::string Settings::*> options[] = {
        {CheckBox4, &Settings::check1}, {CheckBox3, &Settings::check2},
        {CheckBox5, &Settings::check3}, {CheckBox6, &Settings::check6},
        {CheckBox7, &Settings::check9}, {CheckBox8, &Settings::check10},
    };
    for (const auto& option : options) {
        QCheckBox* box = option.first;
        std::string Settings::*member = option.second;
        connect(box, &QCheckBox::toggled, this,
                [this, box, member, &s] { OptionBoxChanged(box, s.*member); });
    }
    connect(Button1, &QPushButton::clicked, this, &TOrvek1::Button1Click);
}

void TOrvek1::FormCreate() {
    const Settings& s = State().settings;
    // With no base name yet, format boxes checked below leave their output fields empty.
    lastBaseName_.clear();
    Edit8->setText(Q(s.encryptDir));
    // In this order; each box that changes runs its change handling.
    const std::pair<QCheckBox*, const std::string*> boxes[] = {
        {CheckBox4, &s.check1}, {CheckBox3, &s.check2}, {CheckBox5, &s.check3},
        {CheckBox1, &s.check4}, {CheckBox2, &s.check5}, {CheckBox6, &s.check6},
        {CheckBox7, &s.check9}, {CheckBox8, &s.check10},
    };
    // setChecked emits toggled only on a change, so only boxes that flip run their handling and
    // mark the settings dirty.
    for (const auto& [box, value] : boxes) box->setChecked(IsYes(*value));
    // Saved names come back only when their keep box was checked in the saved settings.
    if (!s.senderName.empty() && CheckBox4->isChecked()) Edit5->setText(Q(s.senderName));
    if (CheckBox3->isChecked()) {
        if (!s.recipientName.empty()) Edit6->setText(Q(s.recipientName));
        if (!s.recipientPublicPassword.empty()) Edit4->setText(Q(s.recipientPublicPassword));
    }
    // Without an archiver, compression is turned off and cannot be chosen; if the box was checked,
    // its handler records the change in check10.
    if (State().startup.archiverAvailable == 0) {
        CheckBox8->setChecked(false);
        CheckBox8->setEnabled(false);
    }
    openDirectory_ = S(QDir::homePath());
}

void TOrvek1::FormActivate() {
    // Re-entry guard: a question opened by SettleOutputs can change activation while this call is
    // still running.
    if (activating_) return;
    activating_ = true;
    const AddressBookPickState& pick = State().addressBook;
    // The last pick is applied at every activation; it is never cleared. A batch under way
    // keeps the recipient it started with: the pick waits for the activation after it.
    if (!Running()) {
        if (!pick.pickedName.empty()) Edit6->setText(Q(pick.pickedName));
        if (!pick.pickedPublicPassword.empty()) Edit4->setText(Q(pick.pickedPublicPassword));
    }
    std::string& startupFile = State().startup.startupFile;
    if (!startupFile.empty() && !Running()) {
        const std::string file = startupFile;
        // Cleared before use, so each startup file is taken once.
        startupFile.clear();
        Edit1->setText(Q(file));
        SettleOutputs(file);
    }
    // A batch under way keeps the age choice it started with.
    if (!Running()) AgePanel->Refresh();
    Edit9->setFocus();
    activating_ = false;
}

void TOrvek1::FormClose() {
    Settings& s = State().settings;
    // Unchecked keep boxes clear the saved names, but recipientMailAddress is never cleared here;
    // it only changes when the pick has a mail address.
    s.senderName = CheckBox4->isChecked() ? S(Edit5->text()) : std::string();
    if (CheckBox3->isChecked()) {
        s.recipientName = S(Edit6->text());
        s.recipientPublicPassword = S(Edit4->text());
        const std::string& mail = State().addressBook.pickedMailAddress;
        if (!mail.empty()) s.recipientMailAddress = mail;
    } else {
        s.recipientName.clear();
        s.recipientPublicPassword.clear();
    }
    // Orvek12, OrvekView and AddBook are closed along with this window if they are showing.
    if (forms_.Orvek12->isVisible()) forms_.Orvek12->close();
    if (forms_.OrvekView->isVisible()) forms_.OrvekView->close();
    if (forms_.AddBook->isVisible()) forms_.AddBook->close();
}

bool TOrvek1::Running() const { return runner_->Running(); }

void TOrvek1::CancelRun() { runner_->Cancel(); }

void TOrvek1::ShowEncryptDir() { Edit8->setText(Q(State().settings.encryptDir)); }

// Returns an empty string when no name is settled, which leaves that output field blank.
std::string TOrvek1::SettleOutput(const std::string& source, const char* extension) {
    // In a batch the output may be none of the batch's files: one not read yet would be lost.
    std::vector<std::string> inputs = {S(Edit1->text())};
    // During a batch every entry counts as an input, not only the one in Edit1.
    if (batchInputs_) inputs = *batchInputs_;
    // In a batch the questions go through BatchQuestions, whose Stopped tells RunBatch that the
    // user chose to stop.
    UserPrompt& asker = batchQuestions_ ? static_cast<UserPrompt&>(*batchQuestions_) : forms_.seam;
    // An age file keeps the input's whole name; the base name stays that of the containers.
    const bool age = AgePanel->Chosen();
    const SettledOutput settled =
        age ? SettleNamedOutput(State().settings.encryptDir, AgeOutputName(S(Edit1->text())), inputs,
                                asker, batchOutputs_)
            : SettleEncryptionOutput(State().settings.encryptDir, source, extension, inputs, asker,
                                     batchOutputs_);
    // An output that equals the input is refused with its own message and gives no name.
    if (settled.refusal == OutputRefusal::kSameAsInput) {
        recorder_.Show(SameInputOutputMessage(S(Edit1->text())));
        return {};
    }
    if (settled.path.empty()) return {};
    // Only container outputs update lastBaseName_, which FormatBoxChanged and A1Click rebuild
    // names from.
    if (!age) lastBaseName_ = settled.base;
    return settled.path;
}

void TOrvek1::SettleOutputs(const std::string& source) {
    // An unchecked format leaves its field empty and is not settled at all.
    Edit2->setText(CheckBox1->isChecked() ? Q(SettleOutput(source, ".CRY")) : QString());
    Edit3->setText(CheckBox2->isChecked() ? Q(SettleOutput(source, ".TXT")) : QString());
}

void TOrvek1::FormatBoxChanged(QCheckBox* box, QLineEdit* field, const char* extension,
                               std::string& value) {
    // Rebuilt from the base name itself; the trailing dot keeps a base such as "my.docs"
    // whole, where its own last dot-suffix would otherwise be taken for an extension.
    if (box->isChecked() && (AgePanel->Chosen() || !lastBaseName_.empty()) && !Edit1->text().isEmpty()) {
        // Example: base "report" is passed as "report." with ".CRY" for the binary output.
        field->setText(Q(SettleOutput(lastBaseName_ + ".", extension)));
    } else {
        field->clear();
    }
    // A change made by the program marks the settings dirty just as a click does.
    State().settings.settingsDirty = 1;
    value = YesNo(box->isChecked());
}

void TOrvek1::OptionBoxChanged(QCheckBox* box, std::string& value) {
    State().settings.settingsDirty = 1;
    value = YesNo(box->isChecked());
}

void TOrvek1::SpeedButton1Click() {
    if (Running()) return;
    FileDialogRequest request{"開く", PickerFolder(S(Edit1->text()), openDirectory_), "*.*", kOpenFilter, 1};
    if (std::optional<std::string> chosen = forms_.seam.OpenFileName(request)) {
        const std::string path = *chosen;
        // All three fields are cleared before the file is checked, so a refused choice leaves no
        // input behind.
        Edit1->clear();
        Edit2->clear();
        Edit3->clear();
        openDirectory_ = std::string(PathDir(path));
        ContainerHeader header;
        // Only a file that is not a container is taken; binary or text containers are refused, and
        // any other result is reported as unopenable.
        const int kind = ReadContainerHeader(path, header);
        if (kind == kContainerNone) {
            Edit1->setText(Q(path));
            SettleOutputs(path);
        } else if (kind == kContainerBinary || kind == kContainerText) {
            forms_.seam.Show(ContainerRefusedMessage(path));
        } else {
            forms_.seam.Show(CannotOpenInputMessage(path));
        }
    }
    // A file without any output name is not kept as input.
    if (Edit2->text().isEmpty() && Edit3->text().isEmpty()) Edit1->clear();
}

int TOrvek1::RunEncryption() {
    const std::string input = S(Edit1->text());
    const std::string binary = S(Edit2->text());
    const std::string text = S(Edit3->text());
    // The age path skips the password, signing and header checks below; the panel runs the file
    // with the same runner, recorder and check-failed code.
    if (AgePanel->Chosen()) {
        Progress->ShowFile(fileNumber_, input);
        return AgePanel->Run({input, binary, text, CheckBox6->isChecked()}, State().startup.programDir,
                             *runner_, recorder_, kCheckFailed);
    }
    const std::string password = S(Edit4->text());
    // On a refused field set, nothing is run and kCheckFailed tells ReportRun that the message was
    // already shown.
    if (auto refusal = CheckEncryptionFields(input, binary, text, password)) {
        // With the input and an output given, the refusal is the password's.
        if (!input.empty() && (!binary.empty() || !text.empty())) correct_ = Edit4;
        recorder_.Show(*refusal);
        return kCheckFailed;
    }
    SigningState& signing = State().signing;
    if (CheckBox7->isChecked()) {
        forms_.seam.RunModal(*forms_.orveksign);
        // Too many signature attempts refuse the whole file instead of encrypting it unsigned.
        if (signing.signAttempts > kMaxSignAttempts) {
            recorder_.Show(SignRefusedMessage());
            return kCheckFailed;
        }
        // A cancelled dialog leaves `SignatureValue` empty: the file is encrypted unsigned.
    } else {
        // Unchecked signing clears a signature left from an earlier file, so it is not reused.
        signing.signatureValue.clear();
    }

    const std::string title = S(Edit9->text());
    const std::string from = S(Edit5->text());
    const std::string to = S(Edit6->text());
    const std::string signer = signing.signatureValue;
    const bool compress = CheckBox8->isChecked();
    const bool deleteInput = CheckBox6->isChecked();
    // A name on this system may hold what the header cannot: say which field, before the run.
    const HeaderCheck check = CheckHeaderFields(
        EncryptionHeader(input, title, from, to, password, signer, compress, std::time(nullptr)));
    // The check runs before the runner starts, so a refusal here writes no output.
    if (check.problem != HeaderProblem::kNone) {
        recorder_.Show(HeaderRefusedMessage(check, input));
        return kCheckFailed;
    }
    const std::string programDir = State().startup.programDir;
    EncryptStatus status = EncryptStatus::kCannotOpen;
    // shredResult changes only when shredding was asked for and the encryption succeeded;
    // otherwise no shred message is shown.
    ShredResult shredResult = ShredResult::kShredded;
    Progress->ShowFile(fileNumber_, input);
    // The job captures locals by reference and status is read right after, so this relies on Run
    // returning only once the job has ended.
    runner_->Run([&](const ProgressCallback& progress, UserPrompt&) {
        PipelineContext context{programDir, progress};
        // The cancel flag lets the pipeline see a cancel asked for through the progress dialog.
        context.cancel = runner_->CancelFlag();
        status = EncryptFile(context, {.inputPath = input,
                                       .binaryPath = binary,
                                       .textPath = text,
                                       .title = title,
                                       .fromName = from,
                                       .toName = to,
                                       .toPublicPassword = password,
                                       .signerPublicPassword = signer,
                                       .compress = compress});
        // Shredded here rather than by the pipeline, so that an input that stays is reported:
        // nobody may believe a plain file gone that is still there.
        if (status == EncryptStatus::kOk && deleteInput) shredResult = ShredFile(0, input);
    });
    if (shredResult == ShredResult::kFailed) recorder_.Show(InputNotShreddedMessage(input));
    // A name-only removal is shown as information, apart from a failed shred.
    if (shredResult == ShredResult::kNameOnlyRemoved) {
        recorder_.Show(PromptMessage{NameOnlyRemovedMessage(input), kCaptionWarning, PromptIcon::Information,
                                       PromptButtons::Ok});
    }
    // The EncryptStatus travels as an int so it shares one range with kCheckFailed; ReportRun
    // tells them apart.
    return static_cast<int>(status);
}

bool TOrvek1::ReportRun(int status) {
    // Status 0 counts as success.
    if (status == 0) return true;
    if (status == kCheckFailed) return false;  // its message was shown
    if (status == static_cast<int>(EncryptStatus::kCancelled)) return false;  // told at the end
    // Any other status gets a failure message through recorder_, which a batch then takes as the
    // entry's reason.
    recorder_.Show(EncryptionFailureMessage(static_cast<EncryptStatus>(status), S(Edit1->text())));
    return false;
}

void TOrvek1::SpeedButton2Click() {
    // One run at a time in the whole program: a run on the other screen may be writing, or
    // about to shred, the very file this one would read.
    if (Running() || forms_.Orvek2->Running()) {
        forms_.seam.Show(RunGoingOnMessage());
        return;
    }
    // A cancel left from the last run is cleared, so it does not stop this one at once.
    runner_->ClearCancel();
    // RunEncryption sets correct_ on a password refusal; it is focused only after the busy scope
    // below has ended.
    correct_ = nullptr;
    {
        // The wait cursor and busy window last only for this block; they end before focus and the
        // pending close are handled.
        WaitCursor wait(forms_.seam);
        BusyWindow busy(*this);
        // An empty Orvek12 list means the one file in Edit1 is encrypted.
        if (forms_.Orvek12->Panel->Count() == 0) {
            RunSingle();
        } else {
            RunBatch();
        }
        Progress->End();
    }
    AgePanel->EndRun();
    // After a refusal the field to correct takes the typing.
    if (correct_ != nullptr) {
        correct_->setFocus();
        correct_->selectAll();
        correct_ = nullptr;
    }
    // A close asked for during the run was ignored in closeEvent; it is carried out now that
    // nothing runs.
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void TOrvek1::RunSingle() {
    // The input is deleted after complete outputs when asked, without a second question.
    Progress->Begin(1);
    fileNumber_ = 1;
    const std::string input = S(Edit1->text());
    // The fields are cleared only after a reported success; after a failure they stay for
    // correcting.
    if (ReportRun(RunEncryption())) ClearFiles();
    // A cancelled single run still gets a summary that names its file as not run.
    if (runner_->Cancelled()) {
        BatchReport report;
        report.SetStopped();
        report.NotRun(input);
        Progress->End();
        recorder_.Show(report.Summary("暗号化"));
    }
}

void TOrvek1::RunBatch() {
    FilePickingPanel& batch = *forms_.Orvek12->Panel;
    // entries is a copy; batchInputs_ points at it only until the loop ends.
    const std::vector<std::string> entries = batch.Entries();
    const int count = static_cast<int>(entries.size());
    Progress->Begin(count);
    // These three pointers are set to locals of this function and reset to null right after the
    // loop.
    batchInputs_ = &entries;
    BatchQuestions questions(forms_.seam);
    batchQuestions_ = &questions;
    BatchReport report;
    std::vector<std::string> taken;
    // An entry whose output name an earlier entry has written gets a numbered name instead.
    RunOutputs made;
    batchOutputs_ = &made;
    int i = 0;
    // Example: a cancel during the third of five files breaks out with i at 2, so files three to
    // five are listed as not run below.
    for (; i < count && !closePending_ && !runner_->Cancelled(); ++i) {
        const std::string& entry = entries[static_cast<size_t>(i)];
        fileNumber_ = i + 1;
        questions.StartFile(static_cast<size_t>(i) + 1, entries.size());
        // Any reason left from before is dropped, so the one taken for this entry is its own.
        recorder_.TakeReason();
        ContainerHeader header;
        const int kind = ReadContainerHeader(entry, header);
        // A container or unreadable entry fails at once and counts as taken, so it leaves the
        // list.
        if (kind != kContainerNone) {
            Edit1->clear();
            const bool container = kind == kContainerBinary || kind == kContainerText;
            recorder_.Show(container ? ContainerRefusedMessage(entry)
                                     : CannotOpenInputMessage(entry));
            report.Failed(entry, recorder_.TakeReason());
            taken.push_back(entry);
            continue;
        }
        Edit1->setText(Q(entry));
        SettleOutputs(entry);
        if (questions.Stopped()) break;  // "中止": this file and the rest stay listed
        // Existence is noted before the run; RecordIfMade then records only outputs this run
        // created, so later entries are numbered around them.
        const RunOutputs::Before binaryBefore = RunOutputs::Look(S(Edit2->text()));
        const RunOutputs::Before textBefore = RunOutputs::Look(S(Edit3->text()));
        const int status = RunEncryption();
        // A cancelled file is neither recorded nor taken; it stays in the list with the rest.
        if (status == static_cast<int>(EncryptStatus::kCancelled)) break;
        made.RecordIfMade(binaryBefore);
        made.RecordIfMade(textBefore);
        // Taken whether it succeeds or fails, so a failed file leaves the list too.
        taken.push_back(entry);
        if (ReportRun(status)) {
            report.Done(entry);
        } else {
            report.Failed(entry, recorder_.TakeReason());
        }
    }
    batchQuestions_ = nullptr;
    batchInputs_ = nullptr;
    batchOutputs_ = nullptr;
    // A batch stopped (キャンセル, or closing the window) keeps the files it has not reached,
    // and files added to the list while it ran stay there.
    for (int j = i; j < count; ++j) report.NotRun(entries[static_cast<size_t>(j)]);
    if (i < count) report.SetStopped();
    // The panel is rebuilt from its current entries minus those taken, which keeps both the
    // unreached files and any added during the run.
    const std::vector<std::string> rest = WithoutTaken(batch.Entries(), taken);
    batch.Clear();
    batch.AddFiles(rest);
    ClearFiles();
    Progress->End();
    // A single file that ran to its end needs no summary, since its own message was already shown.
    if (count > 1 || report.Stopped()) recorder_.Show(report.Summary("暗号化"));
}

void TOrvek1::ClearFiles() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
}

void TOrvek1::SpeedButton4Click() { forms_.Orvek12->OpenFor(S(Edit1->text())); }

void TOrvek1::SpeedButton5Click() {
    State().viewer.viewerPickMode = 0;
    forms_.OrvekView->ShowWithFilters(kViewerFilter);
}

void TOrvek1::A1Click() {
    if (Running()) return;
    Settings& s = State().settings;
    Torvekdir& dir = *forms_.orvekdir;
    // The folder picker starts at homeDir, not at the current output folder.
    dir.SetDirectory(s.homeDir);
    if (forms_.seam.RunModal(dir) != QDialog::Accepted) return;
    Edit8->setText(Q(WithTrailingSlash(dir.Directory())));
    s.encryptDir = S(Edit8->text());
    s.settingsDirty = 1;
    // With no output named yet there is nothing to rename.
    if (Edit2->text().isEmpty() && Edit3->text().isEmpty()) return;
    // Outputs are settled again in the new folder from the last base name, with the same trailing
    // dot as in FormatBoxChanged.
    const std::string base = lastBaseName_ + ".";
    Edit2->setText(CheckBox1->isChecked() ? Q(SettleOutput(base, ".CRY")) : QString());
    Edit3->setText(CheckBox2->isChecked() ? Q(SettleOutput(base, ".TXT")) : QString());
}

void TOrvek1::Button1Click() {
    // The pick made in AddBook reaches the fields through FormActivate when this window is
    // activated again.
    State().addressBook.addressBookPicks = 1;
    forms_.AddBook->show();
    forms_.AddBook->raise();
    forms_.AddBook->activateWindow();
}

void TOrvek1::SpeedButton3Click() { forms_.seam.Help(HelpCommand::Context, kHelpContext); }
void TOrvek1::KC1Click() { forms_.seam.Help(HelpCommand::Contents); }
void TOrvek1::KS1Click() { forms_.seam.Help(HelpCommand::KeywordSearch); }
void TOrvek1::KH2Click() { forms_.seam.Help(HelpCommand::HelpOnHelp); }
void TOrvek1::KA1Click() { forms_.seam.RunModal(*forms_.AboutBox); }

void TOrvek1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only gaining activation runs FormActivate; losing it does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TOrvek1::closeEvent(QCloseEvent* event) {
    // A file being written is finished first; the batch stops after it and the window closes.
    if (Running()) {
        closePending_ = true;
        // The ignored close is repeated by SpeedButton2Click once the run returns, and FormClose
        // runs only then.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

}  // namespace orvekan
