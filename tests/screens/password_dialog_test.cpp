// The public password calculation dialog, driven through the launcher's password menu.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/password.h"
#include "screens/orvek_pass.h"
#include "screens/orvekan_main.h"
#include "store/own_password_store.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// Each test starts the program normally. The tests then expect both the running state and the
// stored file to hold `own` until a confirmed change replaces it.
class PasswordDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
    }
    // Runs the password menu with `script` acting in the dialog; the dialog's result.
    void RunPasswordMenu(std::function<void(TOrvekPass&)> script) {
        // The script is queued on the seam. P1Click shows the dialog modally through the seam,
        // which runs the script in place of the person and passes Rejected back as the dialog's
        // result.
        seam.dialogScripts.push_back([script](QDialog& d) {
            script(static_cast<TOrvekPass&>(d));
            return QDialog::Rejected;
        });
        forms->Orvekan->P1Click();
    }
    std::string Stored() {
        // The EXPECT does not stop the test, so a failed read still returns whatever `stored`
        // holds.
        std::string stored;
        EXPECT_EQ(ReadOwnPublicPassword(ProgramDir(), stored), OwnPasswordRead::Stored);
        return stored;
    }
    const std::string own = "Kq3tZ0aw";
};

// Type a private password, calculate with Button1, then confirm with OK. The derived value must
// reach the running state and the stored file, and the input fields must be empty the next time.
TEST_F(PasswordDialogTest, ConfirmedPasswordBecomesTheOwnOneAndIsStored) {
    RunPasswordMenu([&](TOrvekPass& pass) {
        // The current public password is shown, disabled.
        EXPECT_TRUE(pass.Edit4->isVisible());
        EXPECT_FALSE(pass.Edit4->isEnabled());
        EXPECT_EQ(pass.Edit4->text().toStdString(), own);
        TypeInto(pass.Edit2, "hidamari");
        Click(pass.Button1);
        // The expected value comes from the engine's own DerivePassword, so the test follows the
        // engine instead of a fixed string.
        EXPECT_EQ(pass.Edit3->text().toStdString(), DerivePassword(0, "hidamari"));
        Click(pass.OKBtn);
        EXPECT_FALSE(pass.isVisible());
    });
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(State().startup.ownPublicPassword, DerivePassword(0, "hidamari"));
    EXPECT_EQ(Stored(), DerivePassword(0, "hidamari"));
    // Closing cleared the fields for the next time.
    EXPECT_TRUE(forms->OrvekPass->Edit2->text().isEmpty());
    EXPECT_TRUE(forms->OrvekPass->Edit3->text().isEmpty());
}

TEST_F(PasswordDialogTest, SixthCalculationClosesTheDialogEvenWithCorrectInput) {
    RunPasswordMenu([&](TOrvekPass& pass) {
        TypeInto(pass.Edit2, "hidamari");
        // Five calculations pass quietly. The sixth shows the limit message and closes the dialog
        // as Rejected, even though the input is valid, so `own` stays in place.
        for (int i = 0; i < 5; ++i) Click(pass.Button1);
        EXPECT_TRUE(pass.isVisible());
        EXPECT_TRUE(seam.messages.empty());
        Click(pass.Button1);
        EXPECT_FALSE(pass.isVisible());
        EXPECT_EQ(pass.result(), QDialog::Rejected);
    });
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0], Box("算出は5回までです。", "エラー", PromptIcon::Exclamation));
    EXPECT_EQ(State().startup.ownPublicPassword, own);
    EXPECT_EQ(Stored(), own);
}

// A seven-character private password clears the result and shows a Question message. It still
// raises the attempt count to 2, so failed calculations use up the limit of five.
TEST_F(PasswordDialogTest, ShortPrivatePasswordClearsTheResultAndCountsAsAnAttempt) {
    RunPasswordMenu([&](TOrvekPass& pass) {
        TypeInto(pass.Edit2, "hidamari");
        Click(pass.Button1);
        TypeInto(pass.Edit2, "hidamar");
        Click(pass.Button1);
        EXPECT_TRUE(pass.Edit3->text().isEmpty());
        EXPECT_EQ(pass.CalcAttempts(), 2);
        EXPECT_TRUE(pass.isVisible());
        Click(pass.CancelBtn);
    });
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0], Box("非公開パスワードを８桁で入力してください。", "エラー",
                                    PromptIcon::Question));
}

// OK accepts only a result calculated in this dialog and left unchanged. Typing the correct
// derived value without calculating is refused too. A result shorter than eight gets the "missing"
// message instead of "changed". Each case leaves the dialog open with one message, and `own` stays
// unchanged.
TEST_F(PasswordDialogTest, OkRefusesAResultThatWasNotCalculatedHere) {
    const std::string changed =
        "公開パスワードが変更されています。公開パスワードを算出し直してください。";
    const std::string missing = "非公開パスワードを入力し公開パスワードを算出してください。";
    const struct {
        const char* what;
        bool calculate;
        QString typedPublic;  // typed into the result field after calculating (or instead)
        std::string message;
    } cases[] = {
        {"calculated, then edited by hand", true, "ABCDEFGH", changed},
        {"both typed, never calculated", false, QString::fromStdString(DerivePassword(0, "hidamari")), changed},
        {"result too short", true, "ABC", missing},
        // Eight characters that no derivation gives (a blank, a symbol) were edited by hand.
        {"eight with a blank", true, "ABC DEFG", changed},
        {"eight with a symbol", true, "ABC#DEFG", changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seam.ClearRecord();
        RunPasswordMenu([&](TOrvekPass& pass) {
            TypeInto(pass.Edit2, "hidamari");
            if (c.calculate) Click(pass.Button1);
            TypeInto(pass.Edit3, c.typedPublic);
            Click(pass.OKBtn);
            EXPECT_TRUE(pass.isVisible());
            Click(pass.CancelBtn);
        });
        ASSERT_EQ(seam.messages.size(), 1u);
        EXPECT_EQ(seam.messages[0], Box(c.message, "エラー", PromptIcon::Question));
        EXPECT_EQ(State().startup.ownPublicPassword, own);
        EXPECT_EQ(Stored(), own);
    }
}

TEST_F(PasswordDialogTest, EachShowingStartsItsCountAgainAndOpensItsHelp) {
    // Five calculations in each of two showings give no limit message, so the count starts again
    // at 0 each time. No help button is clicked, yet each showing records one context-900 help
    // call.
    for (int round = 0; round < 2; ++round) {
        RunPasswordMenu([&](TOrvekPass& pass) {
            EXPECT_EQ(pass.CalcAttempts(), 0);
            TypeInto(pass.Edit2, "hidamari");
            for (int i = 0; i < 5; ++i) Click(pass.Button1);
            Click(pass.CancelBtn);
        });
    }
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(seam.helpCalls, (std::vector<ScriptedUiSeam::HelpCall>{
                                  {HelpCommand::Context, 900}, {HelpCommand::Context, 900}}));
}

// The dialog is shown directly, not through the seam. Edit2 cuts "abcdefghij" to "abcdefgh" at
// eight bytes, and Edit3 drops the non-ASCII characters of "秘密abc" and keeps "abc".
TEST_F(PasswordDialogTest, PasswordFieldsRefuseTypingPastEightBytesAndNonAscii) {
    TOrvekPass& pass = *forms->OrvekPass;
    pass.show();
    TypeInto(pass.Edit2, "abcdefghij");
    EXPECT_EQ(pass.Edit2->text(), "abcdefgh");
    TypeInto(pass.Edit3, QString::fromUtf8("秘密abc"));
    EXPECT_EQ(pass.Edit3->text(), "abc");
    pass.reject();
}

}  // namespace
}  // namespace orvekan::testing
