// The widths of the mail editor's panes: at creation, when the window is resized and when the
// split is dragged; and the checks of typed passwords.
#include <gtest/gtest.h>

#include "engine/password.h"
#include "mail/mail_logic.h"

namespace orvekan {
namespace {

TEST(MailLayout, InitialWidthsFromTheSettings) {
    struct Case {
        const char* size;
        const char* posi;
        PaneWidths panes;
    };
    const Case cases[] = {
        {"", "", {625, 373, 248}},
        {"800", "", {800, 478, 318}},
        {"800", "100", {800, 100, 696}},
        {"", "500", {625, 500, 121}},
        {"abc", "12x", {625, 373, 248}},  // only the program writes these: junk counts as none
        {"-5", "", {625, 373, 248}},
        {"300", "900", {300, 296, 0}},  // a split past the window stays inside it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InitialPaneWidths(c.size, c.posi), c.panes) << c.size << "/" << c.posi;
    }
}

TEST(MailLayout, ResizingKeepsTheRightPane) {
    const PaneWidths start{625, 373, 248};
    EXPECT_EQ(ResizedPaneWidths(start, 825), (PaneWidths{825, 573, 248}));
    EXPECT_EQ(ResizedPaneWidths(start, 400), (PaneWidths{400, 148, 248}));
    EXPECT_EQ(ResizedPaneWidths(start, 200), (PaneWidths{200, 0, 196}));
}

TEST(MailLayout, DraggingTheSplit) {
    const PaneWidths start{625, 373, 248};
    EXPECT_EQ(DraggedPaneWidths(start, 0), std::nullopt);
    EXPECT_EQ(DraggedPaneWidths(start, 625), std::nullopt);
    EXPECT_EQ(DraggedPaneWidths(start, -3), std::nullopt);
    EXPECT_EQ(DraggedPaneWidths(start, 300), (PaneWidths{625, 298, 323}));
    EXPECT_EQ(DraggedPaneWidths(start, 1), (PaneWidths{625, 0, 622}));
    EXPECT_EQ(DraggedPaneWidths(start, 624), (PaneWidths{625, 622, 0}));
}

TEST(MailPasswords, TypedPasswordChecks) {
    const char* empty = "パスワードの入力がありません！";
    ASSERT_TRUE(TypedPasswordProblem("", empty));
    EXPECT_EQ(TypedPasswordProblem("", empty)->text, empty);
    ASSERT_TRUE(TypedPasswordProblem("abcdefg", empty));
    EXPECT_EQ(TypedPasswordProblem("abcdefg", empty)->text, "パスワードは８桁を入力してください。");
    EXPECT_FALSE(TypedPasswordProblem("abcdefgh", empty));
    EXPECT_TRUE(TypedPasswordProblem("abcdefg\xE3\x81\x82", empty));  // 10 bytes
    EXPECT_TRUE(PrivatePasswordMatches("hidamari", DerivePassword(0, "hidamari")));
    EXPECT_FALSE(PrivatePasswordMatches("hidamarj", DerivePassword(0, "hidamari")));
    EXPECT_FALSE(PrivatePasswordMatches("hidamar", DerivePassword(0, "hidamar")));
}

}  // namespace
}  // namespace orvekan
