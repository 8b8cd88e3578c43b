// The launcher's layout and menu, the version box, and the help every window asks for.
#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "screens/about_box.h"
#include "screens/add_book.h"
#include "screens/help_topics.h"
#include "screens/help_window.h"
#include "screens/orvek_pass.h"
#include "screens/orvek_setd.h"
#include "screens/orvek_sign.h"
#include "screens/orvekan_main.h"
#include "screens/widget_support.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

using LauncherTest = WindowTest;

// Each of the six buttons is checked for name, caption, rectangle, icon and enabled state. Then
// every frame in Shapes must sit exactly 8 pixels right of and below one button's rectangle. For
// example, BitBtn1 at x 36, y 16, 125 wide and 85 high needs a frame at x 44, y 24 with the same
// size.
TEST_F(LauncherTest, SixButtonsWithShadowsWhereTheyBelong) {
    StartNormally();
    TOrvekan& l = *forms->Orvekan;
    // The comparison is exact, so the two spaces between the name and "Ver." matter.
    EXPECT_EQ(l.windowTitle(), QString::fromUtf8("Orvekan 95  Ver.2.04"));
    EXPECT_EQ(l.objectName(), "Orvekan");
    const struct {
        QPushButton* button;
        const char* name;
        const char* caption;
        // Given as x, y, width, height, in the same form that geometry() returns.
        QRect geometry;
        bool enabled;
    } buttons[] = {
        {l.BitBtn1, "BitBtn1", "暗号化(&A)", {36, 16, 125, 85}, true},
        {l.BitBtn2, "BitBtn2", "復号化(&F)", {172, 16, 125, 85}, true},
        {l.BitBtn6, "BitBtn6", "暗号ﾒｰﾙ(&M)", {36, 112, 125, 41}, false},
        {l.BitBtn3, "BitBtn3", "ｼｭﾚｯﾀﾞｰ(&S)", {172, 112, 125, 41}, true},
        {l.BitBtn5, "BitBtn5", "ｱﾄﾞﾚｽ帳(&B)", {36, 164, 125, 41}, true},
        {l.BitBtn4, "BitBtn4", "ﾋﾞｭｰｱ(&V)", {172, 164, 125, 41}, true},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.button->objectName(), b.name);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->geometry(), b.geometry);
        EXPECT_FALSE(b.button->icon().isNull());
        // Screens of later versions cannot be opened yet.
        EXPECT_EQ(b.button->isEnabled(), b.enabled);
    }
    // The check runs one way only: each shadow must match some button, but a button without a
    // shadow, or the number of shadows, is not checked here.
    for (QFrame* shadow : l.Shapes) {
        bool behindAButton = false;
        for (const auto& b : buttons) {
            // The |= keeps any earlier match, so one button out of six is enough for a shadow to
            // pass.
            behindAButton |= shadow->geometry() == b.geometry.translated(8, 8);
        }
        EXPECT_TRUE(behindAButton) << shadow->objectName().toStdString();
    }
}

// Captions and enabled states of the seven menu actions and the two menu titles. The three help
// actions are then checked through the seam's record, in trigger order and each with context 0.
// The version action is checked through a scripted modal dialog.
TEST_F(LauncherTest, MenuCaptionsAndWhatTheyOpen) {
    StartNormally();
    TOrvekan& l = *forms->Orvekan;
    const struct {
        QAction* action;
        const char* caption;
        bool enabled;
    } items[] = {
        {l.D1, "ﾃﾞｨﾚｸﾄﾘｨ(&D)", true},          {l.P1, "ﾊﾟｽﾜｰﾄﾞ(&P)", true},
        {l.K2, "送信ｺﾏﾝﾄﾞ(&S)", false},          {l.KC1, "目次(&C)", true},
        {l.KS1, "キーワードで検索(&S)...", true}, {l.KH2, "ヘルプの使い方(&H)", true},
        {l.KA1, "バージョン情報(&A)...", true},
    };
    for (const auto& i : items) {
        EXPECT_EQ(i.action->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.action->isEnabled(), i.enabled) << i.caption;
    }
    EXPECT_EQ(l.K1->title(), QString::fromUtf8("設定(&S)"));
    EXPECT_EQ(l.KH1->title(), QString::fromUtf8("ヘルプ(&H)"));

    l.KC1->trigger();
    l.KS1->trigger();
    l.KH2->trigger();
    EXPECT_EQ(seam.helpCalls, (std::vector<ScriptedUiSeam::HelpCall>{
                                  {HelpCommand::Contents, 0},
                                  {HelpCommand::KeywordSearch, 0},
                                  {HelpCommand::HelpOnHelp, 0}}));

    // The script runs in place of the person when the launcher shows a modal dialog through the
    // seam. The product label reads "Ver.2" while the version label carries "2.04".
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& about = static_cast<TAboutBox&>(d);
        EXPECT_EQ(about.ProductName->text(), QString::fromUtf8("Orvekan 95  Ver.2"));
        EXPECT_EQ(about.Version->text(), QString::fromUtf8("Version 2.04"));
        Click(about.OKButton);
        return QDialog::Rejected;
    });
    l.KA1->trigger();
    // Only one modal dialog went through the seam, under the object name "AboutBox". The empty
    // script queue shows that it consumed the script.
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"AboutBox"});
    EXPECT_TRUE(seam.dialogScripts.empty());
}

// Each window's help button asks for context help with that window's own number, such as 900 for
// the password dialog and 180 for the address book.
TEST_F(LauncherTest, HelpButtonsAskForTheirWindowsTopics) {
    StartNormally();
    const struct {
        QWidget* window;
        QAbstractButton* button;
        int context;
    } cases[] = {
        {forms->OrvekPass, forms->OrvekPass->BitBtn1, 900},
        {forms->orveksetd, forms->orveksetd->HelpBtn, 910},
        {forms->orveksign, forms->orveksign->HelpBtn, 920},
        {forms->AddBook.get(), forms->AddBook->SpeedButton3, 180},
    };
    for (const auto& c : cases) {
        c.window->show();
        // The record is cleared after show(), so anything that showing the window records is
        // dropped and only the click's call is compared.
        seam.ClearRecord();
        Click(c.button);
        EXPECT_EQ(seam.helpCalls,
                  (std::vector<ScriptedUiSeam::HelpCall>{{HelpCommand::Context, c.context}}));
        c.window->hide();
    }
}

// Every context number the windows use must map to a topic. That topic's page must open under the
// help resource prefix and contain the topic title. The contents and help-on-help pages must exist
// too.
TEST(HelpPagesTest, EveryContextNumberHasAJapanesePageInsideTheProgram) {
    for (int context : {100, 130, 140, 150, 160, 180, 190, 230, 240, 900, 910, 920, 930, 940}) {
        SCOPED_TRACE(context);
        const HelpTopic* topic = FindHelpTopic(context);
        ASSERT_NE(topic, nullptr);
        QFile page(QString::fromUtf8(HelpResourcePrefix().data()) +
                   QString::fromUtf8(topic->page.data(), topic->page.size()));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(html.contains(QString::fromUtf8(topic->title.data(), topic->title.size())));
    }
    for (std::string_view extra : {kHelpContentsPage, kHelpOnHelpPage}) {
        EXPECT_TRUE(QFile::exists(QString::fromUtf8(HelpResourcePrefix().data()) +
                                  QString::fromUtf8(extra.data(), extra.size())));
    }
    // The menu items' topics: their page exists and holds the spot they name.
    for (int context : {110, 120}) {
        SCOPED_TRACE(context);
        const QString target = Q(MenuItemHelpPage(context));
        // A menu item's target may take the form page#spot: section 0 gives the file to open, and
        // section 1 gives the spot, which must appear as a name="spot" attribute in that page. A
        // target without '#' only has to open.
        QFile page(Q(HelpResourcePrefix()) + target.section('#', 0, 0));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString anchor = target.section('#', 1);
        if (!anchor.isEmpty()) {
            EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains("name=\"" + anchor + "\""));
        }
    }
}

// An unknown number such as 12345 returns false and still falls back to the contents page. Context
// 120 also lands on contents.html but returns true, because it is a known topic.
TEST(HelpPagesTest, HelpWindowShowsTopicsContentsAndKeywords) {
    HelpWindow help;
    EXPECT_TRUE(help.ShowContext(180));
    EXPECT_EQ(help.CurrentPage(), "addressbook.html");
    EXPECT_FALSE(help.ShowContext(12345));
    EXPECT_EQ(help.CurrentPage(), "contents.html");
    // The menu items' own topics: a spot on the encryption page, and the contents.
    EXPECT_TRUE(help.ShowContext(110));
    EXPECT_EQ(help.CurrentPage(), "encrypt.html");
    EXPECT_TRUE(help.ShowContext(120));
    EXPECT_EQ(help.CurrentPage(), "contents.html");
    help.ShowHelpOnHelp();
    EXPECT_EQ(help.CurrentPage(), "helphelp.html");

    // The keyword search is reached through a child line edit found by its object name
    // "HelpSearch", so renaming that object breaks this lookup.
    help.ShowKeywordSearch();
    auto* search = help.findChild<QLineEdit*>("HelpSearch");
    ASSERT_NE(search, nullptr);
    TypeInto(search, QString::fromUtf8("パスワード"));
    const QStringList listed = help.ListedKeywords();
    EXPECT_TRUE(listed.contains(QString::fromUtf8("公開パスワード")));
    EXPECT_TRUE(listed.contains(QString::fromUtf8("非公開パスワード")));
    // Every listed keyword must contain the typed text, so the list is filtered and not just
    // reordered.
    for (const QString& k : listed) EXPECT_TRUE(k.contains(QString::fromUtf8("パスワード")));
}

}  // namespace
}  // namespace orvekan::testing
