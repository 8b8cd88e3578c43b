#include "screens/progress_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/file_name.h"
#include "common/user_prompt.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"

namespace orvekan {

int ProgressPercent(uint64_t done, uint64_t total) {
    if (total == 0) return done == 0 ? 0 : 100;
    if (done >= total) return 100;
    // In floating point, so no size overflows; a file not finished never shows 100.
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    return percent >= 99.0 ? 99 : static_cast<int>(percent);
}

TProgressDialog::TProgressDialog(const std::string& caption, QWidget* parent, UserPrompt* prompt)
    : QDialog(parent, prompt != nullptr
                          ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          : Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      prompt_(prompt) {
    setObjectName("ProgressDialog");
    setWindowTitle(Q(caption));
    setFixedSize(360, prompt != nullptr ? 140 : 104);
    Label1 = Place<QLabel>(this, "Label1", {12, 10, 336, 20});
    Label2 = Place<QLabel>(this, "Label2", {12, 34, 336, 20});
    ProgressBar1 = Place<QProgressBar>(this, "ProgressBar1", {12, 62, 336, 24});
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setFormat("%p%");
    if (prompt != nullptr) {
        CancelButton = Place<QPushButton>(this, "CancelButton", {264, 100, 84, 28}, Q("キャンセル"));
        CancelButton->setAutoDefault(false);
        connect(CancelButton, &QPushButton::clicked, this, &TProgressDialog::AskCancel);
    }
}

void TProgressDialog::Begin(int count) {
    count_ = count;
    cancelling_ = false;
    if (CancelButton != nullptr) CancelButton->setEnabled(true);
    ProgressBar1->setValue(0);
    Label1->clear();
    Label2->clear();
}

void TProgressDialog::ShowFile(int number, const std::string& path) {
    const QString name = Q(std::string(PathName(path)));
    Label1->setText(Label1->fontMetrics().elidedText(name, Qt::ElideMiddle, Label1->width()));
    Label1->setToolTip(Q(path));
    Label2->setText(cancelling_ ? Q("中止しています...")
                                : QString("%1 / %2 件目").arg(number).arg(count_));
    ProgressBar1->setValue(0);
    if (!isVisible()) {
        show();
        raise();
    }
}

void TProgressDialog::SetProgress(quint64 done, quint64 total) {
    ProgressBar1->setValue(ProgressPercent(done, total));
}

void TProgressDialog::End() { hide(); }

int TProgressDialog::Percent() const { return ProgressBar1->value(); }

void TProgressDialog::AskCancel() {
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

void TProgressDialog::reject() { AskCancel(); }

}  // namespace orvekan
