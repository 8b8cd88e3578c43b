// "暗号化": turns one plain file, or a batch collected in the batch selection window, into
// containers for one recipient. The window collects the input, the output names, the title, the
// names and the recipient's public password and the options, and runs the encryption pipeline
// off the window's thread while a progress dialog shows how far it has come.
#pragma once

#include <QMainWindow>
#include <string>
#include <vector>

#include "screens/batch_report.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace orvekan {

class AgeEncryptionPanel;
class BatchQuestions;
class Forms;
class PipelineRunner;
class RunOutputs;
class TProgressDialog;

class TOrvek1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TOrvek1(Forms& forms);
    ~TOrvek1() override;

    void FormActivate();
    void FormClose();

    void SpeedButton1Click();  // choose the input file
    void SpeedButton2Click();  // run
    void SpeedButton3Click();  // help
    void SpeedButton4Click();  // batch selection
    void SpeedButton5Click();  // viewer
    void A1Click();            // change the output location
    void Button1Click();       // address book
    void KC1Click();           // help: contents
    void KS1Click();           // help: keyword search
    void KH2Click();           // help: how to use the help
    void KA1Click();           // help: version information

    // The run's checks and one pipeline call: 0 on success, the pipeline's status on its
    // failure, kCheckFailed after a failed check whose message was shown.
    int RunEncryption();
    static constexpr int kCheckFailed = 1000;

    // Shows `EncryptDir` after the directory settings changed it.
    void ShowEncryptDir();
    // The base name of the output names last settled (`LastBaseName`).
    const std::string& LastBaseName() const { return lastBaseName_; }
    bool Running() const;
    // Asks the run under way to stop (the launcher closing).
    void CancelRun();

    QLineEdit* Edit1;           // input file
    QLineEdit* Edit2;           // output 1 (binary)
    QLineEdit* Edit3;           // output 2 (text)
    QLineEdit* Edit9;           // title
    QLineEdit* Edit5;           // sender name
    QLineEdit* Edit6;           // recipient name
    QLineEdit* Edit4;           // recipient's public password
    QLineEdit* Edit8;           // output location
    QPushButton* Button1;       // "参照": address book
    QCheckBox* CheckBox1;       // binary form
    QCheckBox* CheckBox2;       // text form
    QCheckBox* CheckBox3;       // keep the recipient
    QCheckBox* CheckBox4;       // keep the sender name
    QCheckBox* CheckBox5;       // keep the file settings
    QCheckBox* CheckBox6;       // delete after encryption
    QCheckBox* CheckBox7;       // sign
    QCheckBox* CheckBox8;       // compress
    QToolButton* SpeedButton1;  // open a file
    QToolButton* SpeedButton2;  // run
    QToolButton* SpeedButton3;  // help
    QToolButton* SpeedButton4;  // batch selection
    QToolButton* SpeedButton5;  // viewer
    AgeEncryptionPanel* AgePanel;  // "age形式で暗号化" and its passphrase choice
    QMenu* F1;                  // menu "ファイル"
    QAction* O1;                // open
    QAction* M1;                // batch selection
    QAction* R1;                // run
    QAction* A1;                // change the output location
    QMenu* KH1;                 // menu "ヘルプ"
    QAction* KC1;               // help: contents
    QAction* KS1;               // help: keyword search
    QAction* KH2;               // help: how to use the help
    QAction* KA1;               // help: version information
    TProgressDialog* Progress;

    static constexpr int kHelpContext = 130;
    // The topics of two menu items: opening a file, and the help contents.
    static constexpr int kOpenHelpContext = 110;
    static constexpr int kContentsHelpContext = 120;
    static constexpr const char* kOpenFilter =
        "すべてのファイル(*.*)|*.*|テキストファイル(*.TXT)|*.txt";
    // The viewer's file-type list, containers first.
    static constexpr const char* kViewerFilter =
        "暗号化ﾌｧｲﾙ１ (*.cry)|*.cry|暗号化ﾌｧｲﾙ２ (*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*";

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void BuildMenus();
    void BuildTools();
    void BuildFields();
    // One settled output path for `source` with `extension`, or empty (declined, all numbered
    // names taken, or the input itself); remembers the base in `LastBaseName`.
    std::string SettleOutput(const std::string& source, const char* extension);
    // Both outputs anew for `source`, each only when its format box is ticked.
    void SettleOutputs(const std::string& source);
    void FormatBoxChanged(QCheckBox* box, QLineEdit* field, const char* extension,
                          std::string& value);
    void OptionBoxChanged(QCheckBox* box, std::string& value);
    // Shows the outcome of one RunEncryption; true on success.
    bool ReportRun(int status);
    void RunSingle();
    void RunBatch();
    void ClearFiles();

    Forms& forms_;
    // The run's messages go through it, so that the closing report can name each failure's reason.
    RecordingPrompt recorder_;
    PipelineRunner* runner_;
    std::string lastBaseName_;
    std::string openDirectory_;
    const std::vector<std::string>* batchInputs_ = nullptr;  // the files of a batch under way
    BatchQuestions* batchQuestions_ = nullptr;               // its per-file questions
    const RunOutputs* batchOutputs_ = nullptr;                // what that batch has written
    int fileNumber_ = 1;  // the file's number in the run, for the progress dialog
    bool activating_ = false;
    bool closePending_ = false;
    QLineEdit* correct_ = nullptr;  // the field a refusal of the run asks to correct
};

}  // namespace orvekan
