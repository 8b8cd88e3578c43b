// Small helpers the windows share: Japanese fonts, byte limits on input fields, centring.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <QAction>
#include <QIcon>
#include <QPointer>
#include <QMenu>
#include <QRect>
#include <QString>
#include <QValidator>

class QLineEdit;
class QMainWindow;
class QStyle;
class QWidget;

namespace orvekan {

// Everything a QApplication of ours sets up before the first window: style, fonts, hint
// colours, the application title, Qt's own texts in Japanese, and windows kept on the screen.
void PrepareApplication();

// The program's look: Fusion, with tool-tip hints after 1000 ms and passwords shown as "*".
QStyle* CreateProgramStyle();

// Maps the Windows font names our settings and windows use ("ＭＳ ゴシック", "MS Gothic",
// "ＭＳ 明朝", ...) to the Japanese faces installed here, so that they never resolve to a face
// without kana or kanji.
void InstallJapaneseFontSubstitutes();

// The font the windows are drawn with: 9 points of the proportional gothic face.
QString DefaultUiFontFamily();

// What a field accepts.
enum class FieldKind {
    Text,        // anything CP932 can hold; the input method may be used
    TextNoIme,   // the same, with the input method closed
    Ascii,       // printable ASCII only (public passwords); the input method is closed
    // A private password: any character CP932 holds except control characters (half-width
    // katakana take one byte each); the input method is closed.
    PrivatePassword,
};

// Refuses every edit that would make the text longer than `maxBytes` in CP932 (or put in a
// character CP932 cannot hold, or a non-ASCII one into an ASCII field).
class Cp932LimitValidator : public QValidator {
public:
    // `printableOnly` refuses control characters as well.
    Cp932LimitValidator(size_t maxBytes, bool asciiOnly, QObject* parent, bool printableOnly = false);
    State validate(QString& input, int& pos) const override;
    size_t MaxBytes() const { return maxBytes_; }
    // The characters CP932 cannot hold in the last text refused (empty when it was refused for
    // its length or for a character the field does not take).
    const std::string& LastUnholdable() const { return lastUnholdable_; }

private:
    size_t maxBytes_;
    bool asciiOnly_;
    bool printableOnly_;
    mutable std::string lastUnholdable_;
};

// Gives the field its byte limit and kind.
void LimitField(QLineEdit* edit, size_t maxBytes, FieldKind kind);

// Makes a child control with its component name as object name, at its place in the window.
// `args` are the control's own constructor arguments; the parent comes last, as Qt takes it.
template <class W, class... Args>
W* Place(QWidget* parent, const QString& name, const QRect& geometry, Args&&... args) {
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// The help tool button's image: a question mark, drawn so it looks the same everywhere.
QIcon HelpGlyph();

// Adds a menu item that carries its component name as object name and calls `click`.
template <class T>
QAction* MenuItem(QMenu* menu, const char* name, const char* text, T* receiver, void (T::*click)()) {
    QAction* action = menu->addAction(QString::fromUtf8(text), receiver, click);
    action->setObjectName(name);
    return action;
}

// Keeps a screen from taking input while a run goes on (its controls and menus are switched
// off for the life of the object); the progress dialog stays usable.
class BusyWindow {
public:
    explicit BusyWindow(QMainWindow& window);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QMainWindow& window_;
    // Switching the controls off takes the keyboard focus away; it comes back to the field
    // that had it, so that a correction after a message can be typed at once.
    QPointer<QWidget> focus_;
};

// Moves a top-level window to the centre of its screen.
void CentreOnScreen(QWidget* window);

// Where a window with the frame `frame` goes so that it lies inside `area` (the screen's
// available area): moved, never resized, by as little as possible; a frame larger than the
// area keeps its top left corner inside it.
// A size for people: "512 バイト", "1.5 KB", "230 MB", "1.2 GB"; one decimal below
// `oneDecimalBelow` of the unit.
std::string ByteSizeText(uint64_t bytes, double oneDecimalBelow = 10.0);

QRect KeptInside(const QRect& frame, const QRect& area);

// The characters of `utf8` that CP932 cannot hold, each once, in the order they first appear.
std::string UnholdableInCp932(std::string_view utf8);

// Loads Qt's Japanese translations (the file dialog, the fields' context menus); false when
// they are not installed.
bool LoadQtTranslations();

// UTF-8 text to and from Qt's strings.
inline QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace orvekan
