// What the mail dialogs share: a fixed-border dialog that is centred and runs its activation
// step each time it is shown.
#pragma once

#include <QDialog>
#include <utility>

class QPushButton;

namespace orvekan {

class MailDialog : public QDialog {
    Q_OBJECT
public:
    MailDialog(QWidget* parent, const char* objectName, const char* caption, int width, int height);

    virtual void FormActivate() {}

protected:
    // "OK" (the default button, `BitBtn1`) and the cancel button (`BitBtn2`) side by side from
    // (x, y).
    std::pair<QPushButton*, QPushButton*> OkCancelButtons(int x, int y,
                                                          const char* cancelCaption = "キャンセル");

    void showEvent(QShowEvent* event) override;
};

}  // namespace orvekan
