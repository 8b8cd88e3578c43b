/*
 * Builds the fixed-size, titled dialog the mail windows derive from and places its OK and cancel
 * buttons. Whenever the program shows the dialog, it is centred and FormActivate is called.
 */
#include "mail/mail_dialog.h"

#include <QPushButton>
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

std::pair<QPushButton*, QPushButton*> MailDialog::OkCancelButtons(int x, int y,
                                                                  const char* cancelCaption) {
    auto* ok = Place<QPushButton>(this, "BitBtn1", {x, y, 84, 28}, Q("OK"));
    // OK is the default button so Enter presses it; cancel is kept from becoming default when it
    // takes focus.
    ok->setDefault(true);
    auto* cancel = Place<QPushButton>(this, "BitBtn2", {x + 96, y, 84, 28}, Q(cancelCaption));
    cancel->setAutoDefault(false);
    return {ok, cancel};
}

void MailDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system; only a show made by the program recentres the
    // dialog and reruns FormActivate.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

}  // namespace orvekan
