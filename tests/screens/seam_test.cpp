// The two seams: what the Qt one puts on the screen, and how the scripted one answers.
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "screens/qt_ui_seam.h"
#include "support/scripted_ui_seam.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// Each case pairs a PromptIcon with the QMessageBox icon it must become, and a PromptButtons set
// with the captions MakeMessageBox puts on the box. For example, Exclamation becomes Warning, and
// YesNo gives "はい(&Y)" and "いいえ(&N)", each with its mnemonic marker.
TEST(QtSeamTest, MessageBoxCarriesTextCaptionIconAndJapaneseButtons) {
    const struct {
        PromptMessage message;
        QMessageBox::Icon icon;
        QStringList buttons;
    } cases[] = {
        {{"ファイルがオープンできません。", "エラー", PromptIcon::Exclamation, PromptButtons::Ok},
         QMessageBox::Warning, {"OK"}},
        {{"'A'を削除してもよろしいですか？", "確認", PromptIcon::Question, PromptButtons::OkCancel},
         QMessageBox::Question, {"OK", "キャンセル"}},
        {{"上書きしますか？", "確認", PromptIcon::Question, PromptButtons::YesNo},
         QMessageBox::Question, {"はい(&Y)", "いいえ(&N)"}},
        {{"改ざんされています。", "注意", PromptIcon::Error, PromptButtons::YesNoCancel},
         QMessageBox::Critical, {"はい(&Y)", "いいえ(&N)", "キャンセル"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.text);
        auto box = MakeMessageBox(c.message, nullptr);
        EXPECT_EQ(box->text().toStdString(), c.message.text);
        EXPECT_EQ(box->windowTitle().toStdString(), c.message.caption);
        EXPECT_EQ(box->icon(), c.icon);
        QStringList texts;
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        // Both lists are sorted before they are compared, so the test checks which captions the
        // box carries but not the order it lays them out in.
        texts.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(texts, expected);
    }
}

// The question has YesNo buttons, "3 / 500" as its detail, two extra buttons and escapeExtra 1.
// The box's own buttons answer Yes or No with index -1. An extra button answers No with its own
// index. Escape and closing the box both answer No with index 1, which is the escape extra "中止".
TEST(QtSeamTest, AChoiceBoxAnswersWithItsOwnOrExtraButtonsAndEscapeStops) {
    const ChoiceQuestion question{{"ファイルを裁断します｡よろしいですか？\r\n'/x'", "確認", PromptIcon::Question,
                                   PromptButtons::YesNo},
                                  "3 / 500",
                                  {"すべて裁断", "中止"},
                                  1};
    // The action clicks every button whose text equals the caption exactly, so each caption must
    // carry its mnemonic marker, as in "はい(&Y)".
    auto pressed = [](const char* caption) {
        return [caption](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons()) {
                if (b->text() == QString::fromUtf8(caption)) b->click();
            }
        };
    };
    const struct {
        const char* what;
        std::function<void(QMessageBox&)> act;
        Choice expected;
    } cases[] = {
        {"はい", pressed("はい(&Y)"), {PromptAnswer::Yes, -1}},
        {"いいえ", pressed("いいえ(&N)"), {PromptAnswer::No, -1}},
        {"すべて裁断", pressed("すべて裁断"), {PromptAnswer::No, 0}},
        {"中止", pressed("中止"), {PromptAnswer::No, 1}},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, {PromptAnswer::No, 1}},
        {"close box", [](QMessageBox& box) { box.close(); }, {PromptAnswer::No, 1}},
    };
    QtUiSeam seam;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString detail;
        // Choose runs the box modally and returns only once it closes. The action is therefore
        // queued with a zero timer. It fires inside that modal loop, reads the informative text
        // first and only then answers the box.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            detail = box->informativeText();
            c.act(*box);
        });
        // Each pass queues its own timer just before Choose, so every timer finds the box of the
        // same call.
        EXPECT_EQ(seam.Choose(question), c.expected);
        EXPECT_EQ(detail, "3 / 500");
    }
}

// Each "label|patterns" pair becomes one Qt filter, and the filters are joined by ";;". As the
// expected strings show, a label that already names its patterns is kept as it is. Otherwise the
// patterns are appended in parentheses, with ";" turned into a space.
TEST(QtSeamTest, FileFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter("すべてのﾌｧｲﾙ (*.*)|*.*|暗号化ﾌｧｲﾙ１ (*.cry)|*.cry"),
              "すべてのﾌｧｲﾙ (*.*);;暗号化ﾌｧｲﾙ１ (*.cry)");
    EXPECT_EQ(QtFileFilter("テキスト|*.txt;*.doc"), "テキスト (*.txt *.doc)");
    EXPECT_EQ(QtFileFilter(""), "");
}

// The scripted seam takes answers from the front of its queue and records every message.
// OpenFileName returns nullopt when no name is queued, but it still records the request, so both
// requests count. WaitCursor raises waitDepth for its scope and adds one to waitCount.
TEST(ScriptedSeamTest, AnswersFromItsQueueAndRecordsInOrder) {
    ScriptedUiSeam seam;
    seam.answers.push_back(PromptAnswer::Cancel);
    const PromptMessage first{"一", "確認", PromptIcon::Question, PromptButtons::OkCancel};
    const PromptMessage second{"二", "確認", PromptIcon::Question, PromptButtons::YesNo};
    EXPECT_EQ(seam.Show(first), PromptAnswer::Cancel);
    // With the queue empty the first button answers.
    EXPECT_EQ(seam.Show(second), PromptAnswer::Yes);
    EXPECT_EQ(seam.messages, (std::vector<PromptMessage>{first, second}));
    EXPECT_EQ(seam.OpenFileName({"開く", "/tmp", "", "", 1}), std::nullopt);
    seam.fileNames.push_back(std::string("/tmp/a.cry"));
    EXPECT_EQ(seam.OpenFileName({"開く", "/tmp", "", "", 1}), std::string("/tmp/a.cry"));
    EXPECT_EQ(seam.fileRequests.size(), 2u);
    {
        WaitCursor wait(seam);
        EXPECT_EQ(seam.waitDepth, 1);
    }
    EXPECT_EQ(seam.waitDepth, 0);
    EXPECT_EQ(seam.waitCount, 1);
}

// RunModal records the dialog's object name on every call, including the unscripted one. A script
// runs while the dialog is visible. Its return value is the result unless the dialog has already
// closed itself; then the dialog's own result wins. Here the dialog's accept() beats the script's
// Rejected.
TEST(ScriptedSeamTest, ModalDialogEndsWithItsOwnResultOrTheScripts) {
    ScriptedUiSeam seam;
    QDialog dialog;
    dialog.setObjectName("Probe");
    // No script: cancelled.
    EXPECT_EQ(seam.RunModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // The script's answer, when the dialog is still open.
    seam.dialogScripts.push_back([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(seam.RunModal(dialog), QDialog::Accepted);
    // The dialog's own result, when it closed itself.
    seam.dialogScripts.push_back([](QDialog& d) {
        d.accept();
        return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_EQ(seam.RunModal(dialog), QDialog::Accepted);
    EXPECT_EQ(seam.modalDialogs, (std::vector<std::string>{"Probe", "Probe", "Probe"}));
}

}  // namespace
}  // namespace orvekan::testing

namespace orvekan::testing {
namespace {

// QFontInfo reports the family actually matched, not the one requested. The check therefore covers
// the substitution of both full-width and ASCII Windows names, and it passes only where the IPA
// faces can be found.
TEST(FontTest, WindowsFontNamesResolveToJapaneseFaces) {
    const struct {
        const char* name;
        const char* face;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"}, {"MS Gothic", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},     {"MS Mincho", "IPAMincho"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(c.name), 10)).family(), c.face) << c.name;
    }
}

}  // namespace
}  // namespace orvekan::testing
