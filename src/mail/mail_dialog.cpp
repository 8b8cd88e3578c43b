#include "mail/mail_dialog.h"

#include <QShowEvent>

#include "screens/widget_support.h"

namespace orvekan {

MailDialog::MailDialog(QWidget* parent, const char* objectName, const char* caption, int width,
                       int height)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(objectName);
    setWindowTitle(Q(caption));
    setFixedSize(width, height);
}

void MailDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

}  // namespace orvekan
