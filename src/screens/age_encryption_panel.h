// The age choice of the encryption screen: "age形式で暗号化" (for a recipient whose age
// recipient the age address book holds) and "パスフレーズで暗号化" (a passphrase instead of a
// recipient), with a line that says what the run will do.
//
// With age chosen, the screen's fields that an age file cannot carry (title, sender, public
// password, signing, compression) are switched off, the two output forms become a choice of one
// (binary or armoured, both named NAME.EXT.age), and a run goes through `Run` instead of the
// container pipeline. Leaving age gives the screen back as it was.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "store/age_recipient_book.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orvekan {

class AgeNewPassphraseDialog;
class PipelineRunner;
class UiSeam;
class UserPrompt;

class AgeEncryptionPanel : public QWidget {
    Q_OBJECT
public:
    // The screen's controls the panel works with.
    struct ScreenControls {
        QCheckBox* binaryForm;
        QCheckBox* textForm;
        QLineEdit* recipientName;
        std::vector<QWidget*> notCarried;  // switched off while age is chosen
    };
    AgeEncryptionPanel(UiSeam& seam, const ScreenControls& controls, QWidget* parent);
    ~AgeEncryptionPanel() override;

    bool Chosen() const { return chosen_; }
    bool WithPassphrase() const;
    // Reads the age address book again (it may have changed in the address-book window).
    void Refresh();

    // One file of a run: `input` into the one output given. Checks, asks for the passphrase once
    // per run, then runs the encryption on `runner`. Returns 0 on success, the value of
    // EncryptStatus::kCancelled when the run was stopped (also by cancelling the passphrase
    // question), `toldFailure` after a failure whose message went to `messages`.
    struct Fields {
        std::string input;
        std::string binaryOutput;
        std::string textOutput;
        bool deleteInput = false;
    };
    int Run(const Fields& fields, const std::string& programDir, PipelineRunner& runner,
            UserPrompt& messages, int toldFailure);
    // The run is over: its passphrase is forgotten.
    void EndRun();

    QCheckBox* CheckBoxAge;         // "age形式で暗号化"
    QCheckBox* CheckBoxPassphrase;  // "パスフレーズで暗号化"
    QLabel* Hint;
    AgeNewPassphraseDialog* PassphraseDialog;

signals:
    // Age was chosen or left: the output names are to be settled anew.
    void ModeChanged();

private:
    void Update();
    void Enter();
    void Leave();
    void FormBoxTicked(QCheckBox* ticked, QCheckBox* other);
    std::optional<std::string> RecipientOfName() const;

    UiSeam& seam_;
    ScreenControls controls_;
    AgeRecipientBook book_;
    bool chosen_ = false;
    bool untickedText_ = false;  // entering age unticked the text form; leaving ticks it again
    std::vector<std::pair<QWidget*, QString>> tips_;  // the tool tips of the switched-off controls
    std::vector<QWidget*> switchedOff_;
    std::optional<std::string> passphrase_;  // for the run under way
};

}  // namespace orvekan
