// The signing dialog, opened modally as the encryption screen and the mail dialog open it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "engine/password.h"
#include "screens/orvek_sign.h"
#include "screens/orvekan_main.h"
#include "screens/ui_seam.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// SetUp stores ownPublic as the remembered public password and check1 as "True", then resets
// settingsDirty to 0. Resetting it lets a test see whether the dialog marks the settings.
class SignDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        State().settings.signPublicPassword = ownPublic;
        State().settings.check1 = "True";
        State().settings.settingsDirty = 0;
    }
    // The script returns Rejected, but when the dialog closes itself, its own result is the one
    // RunModal gives.
    void RunSign(std::function<void(Torveksign&)> script) {
        seam.dialogScripts.push_back([script](QDialog& d) {
            script(static_cast<Torveksign&>(d));
            return QDialog::Rejected;
        });
        seam.RunModal(*forms->orveksign);
    }
    // This is derived from "hidamari", so typing "hidamari" as the private password matches it.
    const std::string ownPublic = DerivePassword(0, "hidamari");
};

TEST_F(SignDialogTest, RightPasswordSetsTheSignatureAndClosesTheDialog) {
    for (bool clearEachTime : {true, false}) {
        SCOPED_TRACE(clearEachTime);
        RunSign([&](Torveksign& sign) {
            // Edit2 starts with the remembered public password, and CheckBox2 reflects check1.
            EXPECT_EQ(sign.Edit2->text().toStdString(), ownPublic);
            EXPECT_TRUE(sign.CheckBox2->isChecked());
            // CheckBox1 decides whether Edit1 is emptied after a successful signing.
            sign.CheckBox1->setChecked(clearEachTime);
            TypeInto(sign.Edit1, "hidamari");
            Click(sign.BitBtn1);
            EXPECT_FALSE(sign.isVisible());
        });
        EXPECT_TRUE(seam.messages.empty());
        // On success the signature value becomes the public password, with no message shown.
        EXPECT_EQ(State().signing.signatureValue, ownPublic);
        EXPECT_EQ(forms->orveksign->Edit1->text().isEmpty(), clearEachTime);
        // Not edited: the remembered public password stays.
        EXPECT_EQ(State().settings.signPublicPassword, ownPublic);
    }
}

// The cases are: one wrong character, one character short, no private password, and no public
// password. Each gives exactly one error, leaves the dialog open with focus back on Edit1 and sets
// no signature.
TEST_F(SignDialogTest, WrongOrMissingInputKeepsTheDialogOpenWithoutASignature) {
    const struct {
        QString privatePassword;
        QString publicPassword;
        std::string message;
    } cases[] = {
        {"hidamarj", QString::fromStdString(ownPublic), "パスワードが違います！"},
        {"hidamar", QString::fromStdString(ownPublic), "パスワードが違います！"},
        {"", QString::fromStdString(ownPublic), "非公開パスワードの入力がありません！"},
        {"hidamari", "", "公開パスワードの入力がありません！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        seam.ClearRecord();
        RunSign([&](Torveksign& sign) {
            TypeInto(sign.Edit2, c.publicPassword);
            TypeInto(sign.Edit1, c.privatePassword);
            Click(sign.BitBtn1);
            EXPECT_TRUE(sign.isVisible());
            EXPECT_EQ(sign.focusWidget(), sign.Edit1);
            Click(sign.CancelBtn);
        });
        ASSERT_EQ(seam.messages.size(), 1u);
        EXPECT_EQ(seam.messages[0], Box(c.message, "エラー", PromptIcon::Question));
        EXPECT_TRUE(State().signing.signatureValue.empty());
    }
}

TEST_F(SignDialogTest, SixthPressClosesTheDialogAndTheCallerSeesTheCount) {
    RunSign([&](Torveksign& sign) {
        TypeInto(sign.Edit1, "wrongpw1");
        // Five wrong presses each give the wrong-password error and leave the dialog open.
        for (int i = 0; i < 5; ++i) Click(sign.BitBtn1);
        EXPECT_TRUE(sign.isVisible());
        // Even the right password is refused now.
        TypeInto(sign.Edit1, "hidamari");
        // On the sixth press even the right password is refused. The limit message appears, Edit1
        // is emptied and the dialog closes.
        Click(sign.BitBtn1);
        EXPECT_FALSE(sign.isVisible());
        EXPECT_TRUE(sign.Edit1->text().isEmpty());
    });
    ASSERT_EQ(seam.messages.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(seam.messages[i], Box("パスワードが違います！", "エラー", PromptIcon::Question));
    }
    EXPECT_EQ(seam.messages[5], Box("署名パスワードの入力は５回までです。", "エラー",
                                    PromptIcon::Question));
    // signAttempts ends above kMaxSignAttempts, which is how the caller can tell the dialog ended
    // on the limit.
    EXPECT_GT(State().signing.signAttempts, kMaxSignAttempts);
    EXPECT_TRUE(State().signing.signatureValue.empty());

    // The next showing starts counting again.
    seam.ClearRecord();
    RunSign([&](Torveksign& sign) {
        // A new showing resets the count to 0 before the script runs.
        EXPECT_EQ(State().signing.signAttempts, 0);
        TypeInto(sign.Edit1, "hidamari");
        Click(sign.BitBtn1);
    });
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(State().signing.signatureValue, ownPublic);
}

TEST_F(SignDialogTest, EditedPublicPasswordIsRememberedAndReachesTheSettingsFile) {
    const std::string other = DerivePassword(0, "kogarasi");
    State().settings.signPublicPassword = "OLD12345";
    RunSign([&](Torveksign& sign) {
        // SignPassEdited stays false until Edit2 is typed into.
        EXPECT_FALSE(sign.SignPassEdited());
        TypeInto(sign.Edit2, QString::fromStdString(other));
        EXPECT_TRUE(sign.SignPassEdited());
        TypeInto(sign.Edit1, "kogarasi");
        Click(sign.BitBtn1);
    });
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(State().signing.signatureValue, other);
    EXPECT_EQ(State().settings.signPublicPassword, other);
    // A successful signing with an edited public password stores it in the settings and sets
    // settingsDirty to 1.
    EXPECT_EQ(State().settings.settingsDirty, 1);

    // Closing the launcher writes orvekan.ini in the program directory, with "\r\n" line ends
    // around each key.
    forms->Orvekan->close();
    const std::string file = ReadFile(ProgramDir() + "orvekan.ini");
    EXPECT_NE(file.find("\r\nSignPass=" + other + "\r\n"), std::string::npos) << file;
}

TEST_F(SignDialogTest, RememberBoxSetsCheck1AndMarksTheSettings) {
    RunSign([&](Torveksign& sign) {
        // The flag is reset inside the script, so only the click can set it again.
        State().settings.settingsDirty = 0;
        Click(sign.CheckBox2);
        // CheckBox2 stores check1 as the string "True" or "False", and every toggle marks the
        // settings dirty.
        EXPECT_EQ(State().settings.check1, "False");
        EXPECT_EQ(State().settings.settingsDirty, 1);
        Click(sign.CheckBox2);
        EXPECT_EQ(State().settings.check1, "True");
        Click(sign.CancelBtn);
    });
}

TEST_F(SignDialogTest, LeavingTheDialogClearsThePrivatePasswordOnlyWhenAskedTo) {
    for (bool clearEachTime : {true, false}) {
        SCOPED_TRACE(clearEachTime);
        RunSign([&](Torveksign& sign) {
            sign.CheckBox1->setChecked(clearEachTime);
            TypeInto(sign.Edit1, "hidamari");
            // FormDeactivate empties Edit1 only when CheckBox1 is checked.
            sign.FormDeactivate();
            EXPECT_EQ(sign.Edit1->text().isEmpty(), clearEachTime);
            Click(sign.CancelBtn);
            // Cancel leaves Edit1 as the deactivation left it.
            EXPECT_EQ(sign.Edit1->text().isEmpty(), clearEachTime);
        });
    }
}

}  // namespace
}  // namespace orvekan::testing
