// "ﾃﾞｰﾀ･ｼｭﾚｯﾀﾞｰ": the data shredder. Files are picked on the file-picking panel (or dropped on
// it or on the launcher) and each is destroyed after its own question.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace orvekan {

class BatchQuestions;
class FilePickingPanel;
struct ShredRun;
class Forms;
class PipelineRunner;
class TProgressDialog;

class TOrvekshu : public QMainWindow {
    Q_OBJECT
public:
    explicit TOrvekshu(Forms& forms);
    ~TOrvekshu() override;

    void SpeedButton2Click();  // shred the listed files
    void SpeedButton3Click();  // help
    void KC1Click();           // help: contents
    void KS1Click();           // help: keyword search
    void KH2Click();           // help: how to use the help
    void KA2Click();           // help: version information

    // Files dropped on the program's main window land in the list.
    void TakeDroppedFiles(const std::vector<std::string>& paths);
    // True from the start of a run until it has ended.
    bool Running() const { return running_; }
    // Stops the run after the file at hand (キャンセル, closing the window or the launcher).
    void CancelRun();

signals:
    // A run has ended and the list shows what it left.
    void RunEnded();

public:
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
    struct Run;
    void ListEnded(const ShredRun& run);

    Forms& forms_;
    PipelineRunner* runner_;
    std::unique_ptr<Run> run_;  // the run under way, or the last one
    bool running_ = false;
    bool closePending_ = false;
};

}  // namespace orvekan
