#include "screens/about_box.h"

#include <QShowEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "screens/widget_support.h"

namespace orvekan {

QIcon ProgramIcon() {
    QIcon icon(":/icons/orvekan.svg");
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    // Drawn when the resource is missing, so a window never goes without its icon.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 80, 160));
    p.setPen(Qt::NoPen);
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

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setGeometry(12, 12, 48, 48);
    ProgramIcon->setPixmap(orvekan::ProgramIcon().pixmap(48, 48));
    ProductName = new QLabel(Q(kApplicationTitle), panel);
    ProductName->setObjectName("ProductName");
    ProductName->setGeometry(76, 14, 220, 22);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ProductName->setFont(bold);
    Version = new QLabel(Q(kVersionText), panel);
    Version->setObjectName("Version");
    Version->setGeometry(76, 40, 220, 20);
    Copyright = new QLabel(Q("ファイルと文章を相手ごとに暗号化します。"), panel);
    Copyright->setObjectName("Copyright");
    Copyright->setGeometry(12, 76, 284, 20);
    Comments = new QLabel(Q("公開パスワードで暗号化し、非公開パスワードで復号化します。"), panel);
    Comments->setObjectName("Comments");
    Comments->setGeometry(12, 100, 284, 36);
    Comments->setWordWrap(true);

    OKButton = new QPushButton(Q("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(120, 162, 80, 28);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) CentreOnScreen(this);
}

}  // namespace orvekan
