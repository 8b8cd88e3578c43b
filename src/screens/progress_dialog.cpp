/*
 * Shows a run's progress. Begin records the files and their sizes once, ShowFile moves to a file
 * and adds up the bytes before it, and SetProgress feeds in the file's fraction. ShowWhole turns
 * these into the whole-run bar, the byte text and the time estimate. Every way of closing the
 * dialog goes through AskCancel, whose flags let CancelRequested go out only once.
 */
#include "screens/progress_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>

#include "common/file_name.h"
#include "common/user_prompt.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"

namespace orvekan {

int ProgressPercent(uint64_t done, uint64_t total) {
    // 0 of 0 gives 0; any bytes done against a total of 0 give 100.
    if (total == 0) return done == 0 ? 0 : 100;
    if (done >= total) return 100;
    // In floating point, so no size overflows; a file not finished never shows 100.
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    // For example, 995 of 1000 is 99.5 and shows 99, and 1 of 3 is 33.3 and shows 33.
    return percent >= 99.0 ? 99 : static_cast<int>(percent);
}

std::string TimeLeftText(int64_t elapsedMs, double fraction) {
    if (elapsedMs < 3000 || fraction < 0.03) return {};
    if (fraction >= 1.0) return "残り 0 秒";
    // Elapsed time is scaled by what is left over what is done: 10000 ms at 0.25 gives 10 × 0.75 /
    // 0.25 = 30 seconds. 125 seconds reads as 2 minutes 5 seconds, and 3725 as 1 hour 2 minutes.
    const double left = static_cast<double>(elapsedMs) / 1000.0 * (1.0 - fraction) / fraction;
    const int64_t seconds = static_cast<int64_t>(std::ceil(left));
    if (seconds < 60) return "残り 約 " + std::to_string(seconds) + " 秒";
    if (seconds < 3600) {
        return "残り 約 " + std::to_string(seconds / 60) + " 分 " + std::to_string(seconds % 60) + " 秒";
    }
    return "残り 約 " + std::to_string(seconds / 3600) + " 時間 " + std::to_string(seconds % 3600 / 60) + " 分";
}

// With a prompt the title bar gets a close button. Without one, CustomizeWindowHint with only the
// title hint leaves the close button out. The extra height holds the キャンセル button.
TProgressDialog::TProgressDialog(const std::string& caption, QWidget* parent, UserPrompt* prompt)
    : QDialog(parent, prompt != nullptr
                          ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          : Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      prompt_(prompt) {
    setObjectName("ProgressDialog");
    setWindowTitle(Q(caption));
    setFixedSize(360, prompt != nullptr ? 196 : 160);
    Label1 = Place<QLabel>(this, "Label1", {12, 10, 336, 20});
    Label2 = Place<QLabel>(this, "Label2", {12, 34, 336, 20});
    ProgressBar1 = Place<QProgressBar>(this, "ProgressBar1", {12, 62, 336, 24});
    Label3 = Place<QLabel>(this, "Label3", {12, 94, 336, 20});
    ProgressBar2 = Place<QProgressBar>(this, "ProgressBar2", {12, 118, 336, 24});
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setRange(0, 100);
        bar->setFormat("%p%");
    }
    if (prompt != nullptr) {
        CancelButton = Place<QPushButton>(this, "CancelButton", {264, 156, 84, 28}, Q("キャンセル"));
        CancelButton->setAutoDefault(false);
        connect(CancelButton, &QPushButton::clicked, this, &TProgressDialog::AskCancel);
    }
}

void TProgressDialog::Begin(const std::vector<std::string>& files) {
    count_ = static_cast<int>(files.size());
    files_ = files;
    sizes_.clear();
    wholeBytes_ = 0;
    for (const std::string& file : files_) {
        struct stat st {};
        // A file that cannot be stat'ed counts as 0 bytes; sizes are taken once here and never
        // updated.
        const uint64_t size = ::stat(file.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        sizes_.push_back(size);
        wholeBytes_ += size;
    }
    at_ = 0;
    before_ = 0;
    fileFraction_ = 0;
    // The estimate's clock starts here, so the first three seconds of a run give no time left.
    started_.start();
    cancelling_ = false;
    if (CancelButton != nullptr) CancelButton->setEnabled(true);
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    Label1->clear();
    Label2->clear();
    Label3->clear();
}

void TProgressDialog::ShowFile(int number, const std::string& path) {
    const QString name = Q(std::string(PathName(path)));
    Label1->setText(Label1->fontMetrics().elidedText(name, Qt::ElideMiddle, Label1->width()));
    Label1->setToolTip(Q(path));
    ProgressBar1->setValue(0);
    // The file's place in the run: the bytes before it are done, also those of files the run
    // passed over, and its number is its place in the list.
    for (size_t i = at_; i < files_.size(); ++i) {
        // The search starts at at_, so a path listed twice matches its first place at or after the
        // current file. For example, with sizes 10, 20 and 30, showing the third path from at_ 0
        // gives before_ 30, at_ 2 and number 3. A path that is not found keeps at_ and the number
        // passed in.
        if (files_[i] != path) continue;
        for (; at_ < i; ++at_) before_ += sizes_[at_];
        number = static_cast<int>(at_) + 1;
        break;
    }
    Label2->setText(cancelling_ ? Q("中止しています...")
                                : QString("%1 / %2 件目").arg(number).arg(count_));
    fileFraction_ = 0;
    ShowWhole();
    if (!isVisible()) {
        show();
        raise();
    }
}

void TProgressDialog::SetProgress(quint64 done, quint64 total) {
    ProgressBar1->setValue(ProgressPercent(done, total));
    // Clamped to 1, so a file that grew since Begin adds no more than its recorded bytes.
    fileFraction_ = total == 0 ? 0.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    ShowWhole();
}

void TProgressDialog::ShowWhole() {
    const uint64_t size = at_ < sizes_.size() ? sizes_[at_] : 0;
    // For example, before_ 30 of 60 plus half of a 30-byte file gives 45 bytes and a fraction of
    // 0.75. With no bytes at all, four files at at_ 1 and half done give (1 + 0.5) / 4 = 0.375,
    // shown as 37.
    const uint64_t done = before_ + static_cast<uint64_t>(fileFraction_ * static_cast<double>(size));
    // Without any bytes to count (empty files, or none readable at the start) the files count.
    const double fraction = wholeBytes_ > 0
                                ? static_cast<double>(done) / static_cast<double>(wholeBytes_)
                                : (count_ > 0 ? (static_cast<double>(at_) + fileFraction_) / count_ : 0.0);
    // As for a file: the whole run shows 100 only when it is over.
    ProgressBar2->setValue(fraction >= 1.0 ? 100 : std::min(99, static_cast<int>(fraction * 100.0)));
    std::string text = "全体 " + ByteSizeText(done) + " / " + ByteSizeText(wholeBytes_);
    const std::string left = TimeLeftText(started_.isValid() ? started_.elapsed() : 0, fraction);
    if (!left.empty()) text += "　" + left;
    Label3->setText(Q(text));
}

void TProgressDialog::End() { hide(); }

int TProgressDialog::Percent() const { return ProgressBar1->value(); }

void TProgressDialog::AskCancel() {
    // asking_ stops a second question while the first is still open, cancelling_ makes
    // CancelRequested go out once per run, and a dialog without a prompt never asks.
    if (prompt_ == nullptr || cancelling_ || asking_) return;
    asking_ = true;
    const PromptAnswer answer = prompt_->Show(PromptMessage{
        "処理を中止しますか？\r\n処理中のファイルは作成されず、入力ファイルはそのまま残ります。",
        kCaptionConfirm, PromptIcon::Question, PromptButtons::YesNo, true});
    asking_ = false;
    // The run may have ended while the question was open.
    if (answer != PromptAnswer::Yes || !isVisible()) return;
    cancelling_ = true;
    CancelButton->setEnabled(false);
    Label2->setText(Q("中止しています..."));
    emit CancelRequested();
}

void TProgressDialog::closeEvent(QCloseEvent* event) {
    // The run ends it, not the person; the person may ask the run to stop.
    event->ignore();
    AskCancel();
}

// Escape reaches reject, and asking instead of closing keeps the dialog up until End hides it.
void TProgressDialog::reject() { AskCancel(); }

}  // namespace orvekan
