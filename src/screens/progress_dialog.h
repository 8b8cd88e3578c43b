// The dialog a long run shows: the file at hand, its number in the batch and how far it has come
// in percent. A run that can be stopped has a キャンセル button; it, Escape and the close button
// all ask first, then ask the run to stop (CancelRequested). A run that cannot be stopped has no
// button and the person cannot close the dialog.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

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

    // Prepares the dialog for a run of `count` files.
    void Begin(int count);
    // File number `number` (from 1) of the run is `path`; the dialog shows.
    void ShowFile(int number, const std::string& path);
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
    QPushButton* CancelButton = nullptr;

signals:
    void CancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    UserPrompt* prompt_;
    int count_ = 0;
    bool cancelling_ = false;
    bool asking_ = false;
};

// The percentage of `done` of `total`: 0 with nothing known, 100 for an empty file.
int ProgressPercent(uint64_t done, uint64_t total);

}  // namespace orvekan
