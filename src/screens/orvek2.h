// "復号化": the decryption screen. Shows the plain header of the chosen container, takes the
// private password, proposes the output path and runs the decryption, for one file or for the
// batch collected in the decryption file selection.
#pragma once

#include <QMainWindow>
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

class Forms;
class PipelineRunner;
class TProgressDialog;

class TOrvek2 : public QMainWindow, private DecryptionView {
    Q_OBJECT
public:
    explicit TOrvek2(Forms& forms);

    void FormCreate();
    void FormActivate();
    void FormClose();
    void SpeedButton1Click();  // open a container
    void SpeedButton2Click();  // run
    void SpeedButton3Click();  // help
    void SpeedButton4Click();  // batch selection
    void SpeedButton5Click();  // viewer
    void CheckBox5Click();
    void CheckBox6Click();
    void K1Click();  // change the output directory
    void KA2Click();
    void KC1Click();
    void KS2Click();
    void KH2Click();
    void Button1Click();  // address book

    // The output directory as shown, for the launcher after the directory settings changed.
    void ShowOutputDirectory(const std::string& directory);
    // True while a run is under way.
    bool Running() const { return running_; }
    // Asks the run under way to stop (キャンセル, the launcher closing).
    void CancelRun();

    QLabel* Labels[9];
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QPushButton* Button1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QMenu* KF1;
    QAction* KO1;
    QAction* KS1;
    QAction* KA1;
    QAction* K1;
    QMenu* KH1;
    QAction* KC1;
    QAction* KS2;
    QAction* KH2;
    QAction* KA2;
    TProgressDialog* Progress;

    static constexpr int kHelpContext = 140;
    static constexpr const char* kOpenFilter =
        "バイナリーファイル(*.CRY)|*.cry|テキストファイル(*.TXT)|*.txt|すべてのファイル(*.*)|*.*";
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

    DecryptionSetup Setup() const;
    void TakePickedFile();
    void Prepare(const std::string& path);
    std::vector<std::string> BatchPaths() const;
    WorkRunner Runner();

    Forms& forms_;
    PipelineRunner* runner_;
    std::string openDirectory_;  // where the open dialog starts
    bool running_ = false;
    bool closePending_ = false;
    int fileNumber_ = 0;         // of the run, for the progress dialog
    std::string runningFile_;
};

}  // namespace orvekan
