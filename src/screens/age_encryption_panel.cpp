#include "screens/age_encryption_panel.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "engine/age_keys.h"
#include "engine/pipelines.h"
#include "screens/age_encryption_steps.h"
#include "screens/age_new_passphrase_dialog.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

constexpr const char* kNotCarriedTip =
    "age形式では使えません（age のファイルは、この項目を運びません）。";

// "age1abcdefg…uvwxyz": enough of a recipient to recognise it.
std::string ShortRecipient(const std::string& recipient) {
    if (recipient.size() <= 20) return recipient;
    return recipient.substr(0, 10) + "…" + recipient.substr(recipient.size() - 6);
}

}  // namespace

AgeEncryptionPanel::AgeEncryptionPanel(UiSeam& seam, const ScreenControls& controls,
                                       QWidget* parent)
    : QWidget(parent), seam_(seam), controls_(controls) {
    CheckBoxAge = Place<QCheckBox>(this, "CheckBoxAge", {0, 0, 150, 22}, Q("age形式で暗号化"));
    CheckBoxPassphrase =
        Place<QCheckBox>(this, "CheckBoxPassphrase", {160, 0, 180, 22}, Q("パスフレーズで暗号化"));
    Hint = Place<QLabel>(this, "AgeHint", {0, 22, 452, 30});
    Hint->setWordWrap(true);
    Hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PassphraseDialog = new AgeNewPassphraseDialog(seam_, parent ? parent->window() : nullptr);

    connect(CheckBoxAge, &QCheckBox::toggled, this, [this](bool on) {
        if (!on && CheckBoxPassphrase->isChecked()) CheckBoxPassphrase->setChecked(false);
        Update();
    });
    connect(CheckBoxPassphrase, &QCheckBox::toggled, this, [this](bool on) {
        passphrase_.reset();
        if (on) {
            CheckBoxAge->setEnabled(true);
            CheckBoxAge->setChecked(true);
        }
        Update();
    });
    connect(controls_.recipientName, &QLineEdit::textChanged, this, [this] { Update(); });
    // Connected before the screen's own handling of the boxes, so that the box left unticked
    // has cleared its output before the ticked one settles its name.
    connect(controls_.binaryForm, &QCheckBox::toggled, this, [this](bool on) {
        if (on) FormBoxTicked(controls_.binaryForm, controls_.textForm);
    });
    connect(controls_.textForm, &QCheckBox::toggled, this, [this](bool on) {
        if (on) FormBoxTicked(controls_.textForm, controls_.binaryForm);
    });
    Refresh();
}

AgeEncryptionPanel::~AgeEncryptionPanel() = default;

bool AgeEncryptionPanel::WithPassphrase() const {
    return chosen_ && CheckBoxPassphrase->isChecked();
}

void AgeEncryptionPanel::Refresh() {
    // A book that cannot be read offers age to nobody; the run says which name lacks one.
    book_.Load(AgeRecipientBookPath(State().settings.homeDir));
    Update();
}

std::optional<std::string> AgeEncryptionPanel::RecipientOfName() const {
    const std::string name = S(controls_.recipientName->text());
    if (name.empty()) return std::nullopt;
    return book_.Find(name);
}

void AgeEncryptionPanel::FormBoxTicked(QCheckBox* ticked, QCheckBox* other) {
    // An age run writes one file: one of the two forms.
    if (chosen_ && ticked->isChecked() && other->isChecked()) other->setChecked(false);
}

void AgeEncryptionPanel::Update() {
    const std::optional<std::string> recipient = RecipientOfName();
    const bool offered = recipient.has_value() || CheckBoxPassphrase->isChecked();
    if (!offered && CheckBoxAge->isChecked()) {
        CheckBoxAge->setChecked(false);  // runs Update again
        return;
    }
    CheckBoxAge->setEnabled(offered);
    if (CheckBoxAge->isChecked() != chosen_) {
        if (CheckBoxAge->isChecked()) {
            Enter();
        } else {
            Leave();
        }
    }
    std::string hint;
    if (WithPassphrase()) {
        hint =
            "パスフレーズで暗号化します（実行のときに2回入力）。文書タイトル・発信者名・署名・圧縮"
            "は使えません。";
    } else if (chosen_) {
        hint = "宛先の age 受取人 " + ShortRecipient(*recipient) +
               " で暗号化します。文書タイトル・発信者名・署名・圧縮は使えません。";
    } else if (recipient) {
        hint = "この宛先には age の受取人が登録されています。";
    } else {
        hint = "age形式は、アドレス帳に age の受取人がある宛先か、パスフレーズで使えます。";
    }
    Hint->setText(Q(hint));
}

void AgeEncryptionPanel::Enter() {
    chosen_ = true;
    switchedOff_.clear();
    tips_.clear();
    for (QWidget* w : controls_.notCarried) {
        // Only what is on now is switched off, and only that is switched on again (compression
        // stays off without the archiver).
        if (w->testAttribute(Qt::WA_ForceDisabled)) continue;
        switchedOff_.push_back(w);
        tips_.emplace_back(w, w->toolTip());
        w->setEnabled(false);
        w->setToolTip(Q(kNotCarriedTip));
    }
    untickedText_ = controls_.binaryForm->isChecked() && controls_.textForm->isChecked();
    if (untickedText_) controls_.textForm->setChecked(false);
    emit ModeChanged();
}

void AgeEncryptionPanel::Leave() {
    chosen_ = false;
    passphrase_.reset();
    for (QWidget* w : switchedOff_) w->setEnabled(true);
    for (const auto& [w, tip] : tips_) w->setToolTip(tip);
    switchedOff_.clear();
    tips_.clear();
    // The outputs are settled before the text form comes back, so that each name is settled
    // (and a clash asked about) once.
    emit ModeChanged();
    if (untickedText_ && controls_.binaryForm->isChecked() && !controls_.textForm->isChecked()) {
        controls_.textForm->setChecked(true);
    }
    untickedText_ = false;
}

int AgeEncryptionPanel::Run(const Fields& fields, const std::string& programDir,
                            PipelineRunner& runner, UserPrompt& messages, int toldFailure) {
    const AgeScreenRun run{fields.input,      fields.binaryOutput,
                           fields.textOutput, S(controls_.recipientName->text()),
                           WithPassphrase(),  fields.deleteInput};
    // Read again: the address-book window may have changed the recipient since.
    book_.Load(AgeRecipientBookPath(State().settings.homeDir));
    AgeEncryption encryption;
    if (auto refusal = CheckAgeRun(run, book_, encryption)) {
        messages.Show(*refusal);
        return toldFailure;
    }
    if (run.withPassphrase) {
        if (!passphrase_) {
            PassphraseDialog->Clear();
            const bool given = seam_.RunModal(*PassphraseDialog) == QDialog::Accepted;
            if (given) passphrase_ = PassphraseDialog->Passphrase();
            PassphraseDialog->Clear();
            if (!given) {
                // No passphrase, no run: a batch stops here and keeps its files.
                runner.Cancel();
                return static_cast<int>(EncryptStatus::kCancelled);
            }
        }
        encryption.passphrase = passphrase_;
    }
    const std::string output =
        fields.binaryOutput.empty() ? fields.textOutput : fields.binaryOutput;
    AgeJobOutcome outcome;
    runner.Run(AgeEncryptionJob(programDir, run.input, output, std::move(encryption),
                                run.deleteInput, runner.CancelFlag(), outcome));
    for (const PromptMessage& m : AgeOutcomeMessages(outcome, run.input, output)) messages.Show(m);
    if (outcome.status == AgeStatus::kCancelled) return static_cast<int>(EncryptStatus::kCancelled);
    return outcome.status == AgeStatus::kOk ? 0 : toldFailure;
}

void AgeEncryptionPanel::EndRun() { passphrase_.reset(); }

}  // namespace orvekan
