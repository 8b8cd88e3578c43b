// The dialog a long run shows: the file at hand, its number in the batch and how far it has come
// in percent, and below it the whole run: bytes done of the bytes of all its files, and the time
// left once it can be told. A run that can be stopped has a キャンセル button; it, Escape and the close button
// all ask first, then ask the run to stop (CancelRequested). A run that cannot be stopped has no
// button and the person cannot close the dialog.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvekan {

class UserPrompt;

class TProgressDialog : public QDialog {
    Q_OBJECT
public:
    // `caption` names the work ("暗号化", "復号化", ...). With `prompt`, the run can be stopped
    // and the question before the stop is asked there.
    TProgressDialog(const std::string& caption, QWidget* parent, UserPrompt* prompt = nullptr);

    // Prepares the dialog for a run over `files` (their sizes make the whole run).
    void Begin(const std::vector<std::string>& files);
    // File number `number` (from 1) of the run is `path`; the dialog shows. A path of the list
    // given to Begin is numbered by its place there.
    void ShowFile(int number, const std::string& path);
    // How far the file at hand has come.
    void SetProgress(quint64 done, quint64 total);
    void End();
    // Asks whether to stop the run and, when the person agrees, says so and emits
    // CancelRequested once.
    void AskCancel();
    bool Cancelling() const { return cancelling_; }

    // What the dialog shows (for tests and the rendering).
    int Percent() const;

    QLabel* Label1;  // the file name
    QLabel* Label2;  // "3 / 10 件目"
    QProgressBar* ProgressBar1;  // bytes done of the file at hand
    QLabel* Label3;              // the whole run: bytes done of all, and the time left
    QProgressBar* ProgressBar2;  // bytes done of the whole run
    QPushButton* CancelButton = nullptr;

signals:
    void CancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ShowWhole();

    UserPrompt* prompt_;
    int count_ = 0;
    std::vector<std::string> files_;
    std::vector<uint64_t> sizes_;  // of `files_`, as they were at the start
    uint64_t wholeBytes_ = 0;
    size_t at_ = 0;                 // the index of the file at hand in `files_`
    uint64_t before_ = 0;           // the bytes of the files before it
    double fileFraction_ = 0;       // how far the file at hand has come
    QElapsedTimer started_;
    bool cancelling_ = false;
    bool asking_ = false;
};

// The percentage of `done` of `total`: 0 with nothing known, 100 for an empty file.
int ProgressPercent(uint64_t done, uint64_t total);


// The time a run has left, told once it can be estimated: after `elapsedMs` of at least three
// seconds and `fraction` of at least 3 %. Empty before.
std::string TimeLeftText(int64_t elapsedMs, double fraction);

}  // namespace orvekan
