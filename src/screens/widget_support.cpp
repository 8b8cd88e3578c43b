/*
 * Sets up the program's look and behaviour once, and supplies the widget helpers the screens
 * share. PrepareApplication runs before the first window: it installs the font substitutions, the
 * Fusion-based ProgramStyle, the default font, the aqua hint palette and Qt's Japanese texts. It
 * also installs OnScreenKeeper, a filter on every object that moves newly shown windows inside
 * their screen through KeptInside. LimitField gives a field a CP932 byte limit by pairing a
 * Cp932LimitValidator with a tool tip that names the characters the validator last found
 * unholdable. BusyWindow disables a main window's controls for its lifetime and then gives the
 * focus back.
 */
#include "screens/widget_support.h"

#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include "common/cp932.h"

namespace orvekan {

// Each spelling of a family name (full-width, half-width or mixed) gets an ordered list of
// substitutes that Qt tries in turn; the proportional lists end with the fixed-pitch face of the
// same style.
void InstallJapaneseFontSubstitutes() {
    const QStringList gothic = {"IPAGothic", "IPAゴシック", "Noto Sans CJK JP"};
    const QStringList pgothic = {"IPAPGothic", "IPAPゴシック", "IPAGothic", "Noto Sans CJK JP"};
    const QStringList mincho = {"IPAMincho", "IPA明朝", "Noto Serif CJK JP"};
    const QStringList pmincho = {"IPAPMincho", "IPAP明朝", "IPAMincho", "Noto Serif CJK JP"};
    for (const char* name : {"ＭＳ ゴシック", "MS Gothic", "MS ゴシック", "Osaka－等幅"}) {
        QFont::insertSubstitutions(QString::fromUtf8(name), gothic);
    }
    for (const char* name : {"ＭＳ Ｐゴシック", "MS PGothic", "MS Pゴシック", "MS UI Gothic"}) {
        QFont::insertSubstitutions(QString::fromUtf8(name), pgothic);
    }
    for (const char* name : {"ＭＳ 明朝", "MS Mincho", "MS 明朝"}) {
        QFont::insertSubstitutions(QString::fromUtf8(name), mincho);
    }
    for (const char* name : {"ＭＳ Ｐ明朝", "MS PMincho", "MS P明朝"}) {
        QFont::insertSubstitutions(QString::fromUtf8(name), pmincho);
    }
}

QString DefaultUiFontFamily() { return QString::fromUtf8("ＭＳ Ｐゴシック"); }

Cp932LimitValidator::Cp932LimitValidator(size_t maxBytes, bool asciiOnly, QObject* parent,
                                         bool printableOnly)
    : QValidator(parent), maxBytes_(maxBytes), asciiOnly_(asciiOnly), printableOnly_(printableOnly) {}

// Returns only Invalid or Acceptable, never Intermediate, so QLineEdit drops the whole edit and
// emits inputRejected, which LimitField listens to.
QValidator::State Cp932LimitValidator::validate(QString& input, int&) const {
    if (asciiOnly_) {
        for (QChar c : input) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7E) return Invalid;
        }
    }
    if (printableOnly_) {
        for (QChar c : input) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) return Invalid;
        }
    }
    lastUnholdable_.clear();
    // The limit counts CP932 bytes, not characters: a full-width character takes two bytes, so a
    // limit of 8 holds four kanji or eight ASCII letters.
    const auto bytes = Cp932Length(input.toStdString());
    // The slower per-character scan runs only when the whole text cannot be converted, so that the
    // refused characters can be named.
    if (!bytes) lastUnholdable_ = UnholdableInCp932(input.toStdString());
    if (!bytes || *bytes > maxBytes_) return Invalid;
    return Acceptable;
}

// Splits the text into characters by their lead byte and converts each one on its own; a character
// that fails is added only if it is not already in the result, so repeats show once, in first-seen
// order.
std::string UnholdableInCp932(std::string_view utf8) {
    std::string found;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Lead bytes below 0x80 start one-byte characters, below 0xE0 two-byte, below 0xF0
        // three-byte, otherwise four; substr shortens a character cut off at the end of the text.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = utf8.substr(i, length);
        i += length;
        if (Utf8ToCp932(character)) continue;
        if (found.find(character) == std::string::npos) found += character;
    }
    return found;
}

// The validator is parented to the edit and the lambda uses the edit as its context, so both go
// away with the field.
void LimitField(QLineEdit* edit, size_t maxBytes, FieldKind kind) {
    auto* validator = new Cp932LimitValidator(maxBytes, kind == FieldKind::Ascii, edit,
                                              kind == FieldKind::PrivatePassword);
    edit->setValidator(validator);
    // A typed or pasted text refused for a character CP932 cannot hold says which one, beside
    // the field, instead of vanishing without a word.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validator] {
        // A refusal for length alone has nothing to name, so no tip is shown.
        if (validator->LastUnholdable().empty()) return;
        const QString text = QString::fromUtf8("使えない文字があります（CP932 で表せません）: ") +
                             QString::fromStdString(validator->LastUnholdable());
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
    });
    // Every kind but Text closes the input method, so keys arrive as plain characters and are not
    // composed.
    if (kind != FieldKind::Text) {
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    }
}

QIcon HelpGlyph() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 90, 170), 1.5));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(1, 1, 18, 18);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, "?");
    return QIcon(pm);
}

// Divides by 1024 until the value is below 1024 or TB is reached. Example: 240,000,000 bytes gives
// 234375 KB, then 228.9 MB, printed as "229 MB" because 228.9 is not below 10; 1,572,864 bytes
// gives "1.5 MB".
std::string ByteSizeText(uint64_t bytes, double oneDecimalBelow) {
    if (bytes < 1024) return std::to_string(bytes) + " バイト";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, value < oneDecimalBelow ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

// Shifts the frame left and up until its right and bottom edges fit, then clamps its left and top
// edges. Because the clamp comes last, a frame larger than the area overhangs on the right or
// bottom. Example: a 300×200 frame at (1800, 50) in a 1920×1040 area moves to (1620, 50).
QRect KeptInside(const QRect& frame, const QRect& area) {
    int x = frame.x();
    int y = frame.y();
    if (x + frame.width() > area.x() + area.width()) x = area.x() + area.width() - frame.width();
    if (y + frame.height() > area.y() + area.height()) y = area.y() + area.height() - frame.height();
    x = std::max(x, area.x());
    y = std::max(y, area.y());
    return QRect(QPoint(x, y), frame.size());
}

// Falls back to the primary screen when the window has none yet; the whole frame, title bar
// included, is centred, and for a top-level window move() places that frame's top left corner.
void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace orvekan

#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <algorithm>

#include "screens/about_box.h"

namespace orvekan {
namespace {

class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 1000;
        // Hidden passwords show as "*".
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Moves every window that shows partly off its screen (a stored position from a larger
// screen, a fixed position below a small one, a window manager's placement that leaves no room
// for the title bar) into the screen's available area. One turn after Show a window manager has
// usually neither placed the window nor told its frame yet, so the window stays watched for a
// short while after each Show and is checked again whenever it is moved or resized in that
// time; a window the person moves later is left where they put it.
class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;
    // Always returns false, so it only watches and never consumes an event. A Show starts or
    // renews the deadline; a Move or Resize counts only before that deadline runs out. The check
    // is deferred by a zero-time single shot on the widget, so it runs after the event is handled
    // and is dropped if the widget goes first.
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
        if (!object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        if (type == QEvent::Show) {
            if (!Kept(widget)) return false;
            if (!watched_.contains(widget)) {
                // Connected only on the first Show of a widget, so the hash never keeps a
                // destroyed widget as a key; later Shows only renew the deadline.
                connect(widget, &QObject::destroyed, this, [this, widget] { watched_.remove(widget); });
            }
            watched_.insert(widget, QDeadlineTimer(kSettleTime));
        } else {
            const auto it = watched_.constFind(widget);
            if (it == watched_.constEnd() || it->hasExpired()) return false;
        }
        QTimer::singleShot(0, widget, [widget] { KeepInside(widget); });
        return false;
    }

private:
    // Long enough for a window manager on a busy machine to place and frame a new window.
    static constexpr int kSettleTime = 2000;

    // Pop-up menus, tool tips and splash screens are left where they are placed.
    static bool Kept(const QWidget* widget) {
        const Qt::WindowType type = widget->windowType();
        return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
               type != Qt::SplashScreen;
    }

    // The shift is measured on the frame but applied to pos(): a frame 100 px past the bottom edge
    // moves the window up 100 px.
    static void KeepInside(QWidget* widget) {
        QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr || !widget->isVisible()) return;
        const QRect frame = widget->frameGeometry();
        const QRect kept = KeptInside(frame, screen->availableGeometry());
        if (kept != frame) widget->move(widget->pos() + (kept.topLeft() - frame.topLeft()));
    }

    QHash<const QWidget*, QDeadlineTimer> watched_;
};

}  // namespace

QStyle* CreateProgramStyle() { return new ProgramStyle; }

// Parented to qApp so it lives for the whole run; on failure it is deleted at once.
bool LoadQtTranslations() {
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

// The font substitutions come before the application font is set, and the palette is taken from
// the style just installed so the two match.
void PrepareApplication() {
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QGuiApplication::setDesktopFileName("orvekan");
    InstallJapaneseFontSubstitutes();
    QApplication::setStyle(CreateProgramStyle());
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(QFont(DefaultUiFontFamily(), 9));
    QApplication::setWindowIcon(ProgramIcon());
    // Hints in aqua.
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, QColor(0, 255, 255));
    hints.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    QToolTip::setPalette(hints);
    // The program speaks Japanese whatever the system's language: Qt's own texts too.
    LoadQtTranslations();
    qApp->installEventFilter(new OnScreenKeeper(qApp));
}

BusyWindow::BusyWindow(QMainWindow& window) : window_(window), focus_(window.focusWidget()) {
    window_.centralWidget()->setEnabled(false);
    window_.menuBar()->setEnabled(false);
}

BusyWindow::~BusyWindow() {
    window_.centralWidget()->setEnabled(true);
    window_.menuBar()->setEnabled(true);
    // focus_ is a QPointer, so a field destroyed while busy is skipped, and a field that is still
    // disabled is not focused.
    if (focus_ && focus_->isEnabled()) focus_->setFocus();
}

}  // namespace orvekan
