// "復号化": the decryption screen. Shows the plain header of the chosen container, takes the
// private password, proposes the output path and runs the decryption, for one file or for the
// batch collected in the decryption file selection.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "screens/decryption_steps.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace orvekan {

class BatchQuestions;
class Forms;
class PipelineRunner;
class TProgressDialog;

class TOrvek2 : public QMainWindow, private DecryptionView {
    Q_OBJECT
public:
    explicit TOrvek2(Forms& forms);
    ~TOrvek2() override;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void SpeedButton1Click();  // open a container
    void SpeedButton2Click();  // run
    void SpeedButton3Click();  // help
    void SpeedButton4Click();  // batch selection
    void SpeedButton5Click();  // viewer
    void CheckBox5Click();     // keep the file settings
    void CheckBox6Click();     // delete after decryption
    void K1Click();  // change the output directory
    void KA2Click();           // help: version information
    void KC1Click();           // help: contents
    void KS2Click();           // help: keyword search
    void KH2Click();           // help: how to use the help
    void Button1Click();  // address book

    // The output directory as shown, for the launcher after the directory settings changed.
    void ShowOutputDirectory(const std::string& directory);
    // True from the start of a run until its last message has been shown.
    bool Running() const { return running_; }
    // Asks the run under way to stop (キャンセル, the launcher closing).
    void CancelRun();

signals:
    // A run has ended: its outputs are settled and its messages shown.
    void RunEnded();

public:
    QLabel* Labels[9];
    QLineEdit* Edit1;           // input file
    QLineEdit* Edit2;           // output file
    QLineEdit* Edit3;           // title
    QLineEdit* Edit4;           // private password
    QLineEdit* Edit5;           // sender name
    QLineEdit* Edit6;           // recipient name
    QLineEdit* Edit7;           // signer's public password
    QLineEdit* Edit8;           // output location
    QLineEdit* Edit9;           // signer's name from the address book
    QGroupBox* GroupBox1;       // "入力ﾌｧｲﾙの削除"
    QCheckBox* CheckBox5;       // keep the file settings
    QCheckBox* CheckBox6;       // delete after decryption
    QPushButton* Button1;       // "参照": address book
    QToolButton* SpeedButton1;  // open a file
    QToolButton* SpeedButton2;  // run
    QToolButton* SpeedButton3;  // help
    QToolButton* SpeedButton4;  // batch selection
    QToolButton* SpeedButton5;  // viewer
    QMenu* KF1;                 // menu "ファイル"
    QAction* KO1;               // open
    QAction* KS1;               // batch selection
    QAction* KA1;               // run
    QAction* K1;                // change the output location
    QMenu* KH1;                 // menu "ヘルプ"
    QAction* KC1;               // help: contents
    QAction* KS2;               // help: keyword search
    QAction* KH2;               // help: how to use the help
    QAction* KA2;               // help: version information
    TProgressDialog* Progress;

    static constexpr int kHelpContext = 140;
    // The container types first, as ever; age files have an entry of their own after them.
    static constexpr const char* kOpenFilter =
        "バイナリーファイル(*.CRY)|*.cry|テキストファイル(*.TXT)|*.txt|すべてのファイル(*.*)|*.*|"
        "age形式のファイル(*.age)|*.age";
    // The viewer's file-type list when this screen opens it.
    static constexpr const char* kViewerFilter =
        "暗号化ﾌｧｲﾙ１ (*.cry)|*.cry|暗号化ﾌｧｲﾙ２ (*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*";

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // DecryptionView
    void ShowInput(const std::string& path) override;
    void ShowOutput(const std::string& path) override;
    void ShowContainer(const ContainerView& view) override;
    void ClearScreen() override;
    std::string Password() const override;
    void ClearPassword() override;
    std::optional<std::string> AgePassphrase(const std::string& path) override;

    DecryptionSetup Setup() const;
    void TakePickedFile();
    void Prepare(const std::string& path);
    std::vector<std::string> BatchPaths() const;
    struct Run;
    // Starts the run's pipeline work behind the progress dialog.
    WorkRunner Runner();
    void BatchEnded();

    Forms& forms_;
    PipelineRunner* runner_;
    std::string openDirectory_;  // where the open dialog starts
    std::unique_ptr<Run> run_;  // the run under way, or the last one
    bool running_ = false;
    bool closePending_ = false;
};

}  // namespace orvekan
