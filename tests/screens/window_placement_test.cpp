// Windows on the screen and in Japanese: a window placed partly off the screen is moved inside
// its available area; Qt's own texts are translated; the field to correct gets the focus back.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include "screens/widget_support.h"
#include "window_test_support.h"

namespace orvekan {
namespace {

TEST(KeptInsideTest, MovesAFrameIntoTheAreaByAsLittleAsPossible) {
    const QRect area(0, 0, 1280, 994);  // 1280x1024 less a 30-pixel panel at the bottom
    const struct {
        const char* what;
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"inside stays", {100, 100, 500, 400}, {100, 100}},
        {"below is raised", {100, 800, 500, 400}, {100, 594}},
        {"right is moved left", {1000, 50, 500, 400}, {780, 50}},
        {"above and left come in", {-40, -10, 500, 400}, {0, 0}},
        {"corner beyond both edges", {1200, 1000, 300, 200}, {980, 794}},
        {"larger than the area keeps its top left inside", {50, 300, 1400, 1100}, {0, 0}},
        {"exactly filling stays", {0, 0, 1280, 994}, {0, 0}},
    };
    for (const auto& c : cases) {
        const QRect kept = KeptInside(c.frame, area);
        EXPECT_EQ(kept.topLeft(), c.expected) << c.what;
        EXPECT_EQ(kept.size(), c.frame.size()) << c.what;
    }
    // An area that does not start at the origin (a second screen, a panel at the top).
    EXPECT_EQ(KeptInside({1300, 10, 200, 100}, {1280, 40, 1024, 728}).topLeft(), QPoint(1300, 40));
}

TEST(KeptInsideTest, AWindowShownPartlyOffTheScreenIsMovedInside) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(300, 200);
    window.move(area.right() - 100, area.bottom() - 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }));
}

// A window manager places and frames a new window after Qt's own show handling: a placement
// that arrives then and leaves the window partly off the screen is corrected too.
TEST(KeptInsideTest, AWindowPlacedOffTheScreenJustAfterShowingIsMovedInside) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(300, 200);
    window.move(area.topLeft() + QPoint(20, 20));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    window.move(area.right() - 100, area.bottom() - 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
}

// A refused paste names the characters CP932 cannot hold, once each.
TEST(RefusedTextTest, TheCharactersCp932CannotHoldAreNamed) {
    const struct {
        const char* text;
        const char* unholdable;
    } cases[] = {
        {"見積書 ～ ① ㈱ ﾃﾞｰﾀ", ""},
        {"café €5 café", "é€"},
        {"no\u00A0break", "\u00A0"},
        {"絵文字😀と😀", "😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnholdableInCp932(c.text), c.unholdable) << c.text;

    QLineEdit field;
    LimitField(&field, 30, FieldKind::Text);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString::fromUtf8("€"), Qt::NoModifier);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_NE(QToolTip::text().indexOf(QString::fromUtf8("€")), -1) << QToolTip::text().toStdString();
}

TEST(QtTranslationsTest, QtsOwnTextsAreJapanese) {
    // Loaded at the start of every program of ours (the test's main prepares it the same way).
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo").toStdString(), "元に戻す(&U)");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
}

}  // namespace
}  // namespace orvekan
