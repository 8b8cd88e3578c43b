// The dialog a long run shows: the file at hand, its number in the batch and how far it has come
// in percent. It has no buttons: a file that is being written is always finished.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

namespace orvekan {

class TProgressDialog : public QDialog {
    Q_OBJECT
public:
    // `caption` names the work ("暗号化", "復号化", ...).
    TProgressDialog(const std::string& caption, QWidget* parent);

    // Prepares the dialog for a run of `count` files.
    void Begin(int count);
    // File number `number` (from 1) of the run is `path`; the dialog shows.
    void ShowFile(int number, const std::string& path);
    void SetProgress(quint64 done, quint64 total);
    void End();

    // What the dialog shows (for tests and the rendering).
    int Percent() const;

    QLabel* Label1;  // the file name
    QLabel* Label2;  // "3 / 10 件目"
    QProgressBar* ProgressBar1;  // bytes done of the file at hand

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int count_ = 0;
};

// The percentage of `done` of `total`: 0 with nothing known, 100 for an empty file.
int ProgressPercent(uint64_t done, uint64_t total);

}  // namespace orvekan
