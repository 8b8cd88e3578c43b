/*
 * Builds the version dialog with widgets at fixed pixel positions, and supplies the program icon
 * used by the windows. ProgramIcon prefers the resource icon and draws a padlock on a disc when
 * the resource gives no usable sizes. The dialog shows that icon with the title and version
 * constants, and centres itself when the program shows it.
 */
#include "screens/about_box.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

#include "screens/widget_support.h"

namespace orvekan {

QIcon ProgramIcon() {
    QIcon icon(":/icons/orvekan.svg");
    // Both checks must pass. An icon that is not null but reports no available sizes is also
    // replaced by the drawing.
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    // Drawn when the resource is missing, so a window never goes without its icon.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 80, 160));
    p.setPen(Qt::NoPen);
    // On the 64-pixel square: a disc inset 2 pixels, a rounded body from x 18 to 46, then a
    // 5-pixel arc as the shackle. Qt measures arc angles in sixteenths of a degree, so 180 * 16
    // gives a half circle.
    p.drawEllipse(2, 2, 60, 60);
    p.setBrush(QColor(255, 210, 60));
    p.drawRoundedRect(18, 30, 28, 22, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 210, 60), 5));
    p.drawArc(22, 14, 20, 30, 0, 180 * 16);
    return QIcon(pixmap);
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("AboutBox");
    setWindowTitle(Q("バージョン情報"));
    setFixedSize(320, 200);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(8, 8, 304, 144);

    ProgramIcon = Place<QLabel>(panel, "ProgramIcon", {12, 12, 48, 48});
    // The member label ProgramIcon hides the free function of the same name inside the class, so
    // the function is called with its namespace.
    ProgramIcon->setPixmap(orvekan::ProgramIcon().pixmap(48, 48));
    ProductName = Place<QLabel>(panel, "ProductName", {76, 14, 220, 22}, Q(kApplicationTitle));
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ProductName->setFont(bold);
    Version = Place<QLabel>(panel, "Version", {76, 40, 220, 20}, Q(kVersionText));
    Copyright = Place<QLabel>(panel, "Copyright", {12, 76, 284, 20}, Q("ファイルと文章を相手ごとに暗号化します。"));
    Comments = Place<QLabel>(panel, "Comments", {12, 100, 284, 36},
        Q("公開パスワードで暗号化し、非公開パスワードで復号化します。"));
    Comments->setWordWrap(true);

    OKButton = Place<QPushButton>(this, "OKButton", {120, 162, 80, 28}, Q("OK"));
    // As the default button, OK also takes Enter, so Enter closes the dialog through accept.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the program asks for are centred. A spontaneous show, which comes from the window
    // system, keeps the window where it is.
    if (!event->spontaneous()) CentreOnScreen(this);
}

}  // namespace orvekan
