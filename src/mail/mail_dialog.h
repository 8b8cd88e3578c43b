// What the mail dialogs share: a fixed-border dialog that is centred and runs its activation
// step each time it is shown.
#pragma once

#include <QDialog>

namespace orvekan {

class MailDialog : public QDialog {
    Q_OBJECT
  public:
    MailDialog(QWidget* parent, const char* objectName, const char* caption, int width, int height);

    virtual void FormActivate() {}

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace orvekan
