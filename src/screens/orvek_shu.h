// "ﾃﾞｰﾀ･ｼｭﾚｯﾀﾞｰ": the data shredder. Files are picked on the file-picking panel (or dropped on
// it or on the launcher) and each is destroyed after its own question.
#pragma once

#include <QMainWindow>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace orvekan {

class BatchQuestions;
class FilePickingPanel;
class Forms;
class PipelineRunner;
class TProgressDialog;

class TOrvekshu : public QMainWindow {
    Q_OBJECT
public:
    explicit TOrvekshu(Forms& forms);

    void SpeedButton2Click();  // shred the listed files
    void SpeedButton3Click();  // help
    void KC1Click();           // help: contents
    void KS1Click();           // help: keyword search
    void KH2Click();           // help: how to use the help
    void KA2Click();           // help: version information

    // Files dropped on the program's main window land in the list.
    void TakeDroppedFiles(const std::vector<std::string>& paths);
    bool Running() const { return running_; }

    FilePickingPanel* Panel;
    QToolButton* SpeedButton2;  // shred
    QToolButton* SpeedButton3;  // help
    QMenu* KF1;                 // menu "ファイル"
    QAction* KR1;               // shred
    QAction* KX1;               // close
    QMenu* KH1;                 // menu "ヘルプ"
    QAction* KC1;               // help: contents
    QAction* KS1;               // help: keyword search
    QAction* KH2;               // help: how to use the help
    QAction* KA2;               // help: version information
    TProgressDialog* Progress;

    static constexpr int kHelpContext = 150;
    static constexpr const char* kFilter =
        "すべてのﾌｧｲﾙ (*.*)|*.*|暗号化ﾌｧｲﾙ(*.CRY)|*.CRY|ﾃｷｽﾄ･ﾌｧｲﾙ(*.TXT)|*.TXT";

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Forms& forms_;
    PipelineRunner* runner_;
    bool running_ = false;
    bool closePending_ = false;
    BatchQuestions* questions_ = nullptr;  // of the run under way
};

}  // namespace orvekan
