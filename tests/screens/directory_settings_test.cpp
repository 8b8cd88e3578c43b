// The directory settings dialog and the directory browse dialog, opened from the launcher.
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "screens/orvek_dir.h"
#include "screens/orvek_setd.h"
#include "screens/orvekan_main.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

class DirectorySettingsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        // The encryption screen's boxes restored as ticked mark the settings changed at start;
        // these tests watch what the dialog itself changes.
        State().settings.settingsDirty = 0;
    }
    // Queues a dialog script before D1Click, so that it is waiting when the settings dialog opens
    // modally. The clicks inside the script decide what the dialog does. The Rejected it returns
    // does not undo an OK click: the tests below expect Accepted and changed settings after OK.
    void RunDirectoryMenu(std::function<void(Torveksetd&)> script) {
        seam.dialogScripts.push_back([script](QDialog& d) {
            script(static_cast<Torveksetd&>(d));
            return QDialog::Rejected;
        });
        forms->Orvekan->D1Click();
    }
};

// Runs once with the flag clear and once with it set, to show that an OK with nothing edited
// leaves settingsDirty exactly as found, neither setting nor clearing it.
TEST_F(DirectorySettingsTest, UnchangedFieldsChangeNothing) {
    for (int dirty : {0, 1}) {
        SCOPED_TRACE(dirty);
        Settings& s = State().settings;
        s.settingsDirty = dirty;
        // Set on the encryption screen during this run.
        s.encryptDir = "/picked/elsewhere/";
        // A copy taken before the dialog opens, so the defaults and mail folder can be compared
        // after it closes.
        const Settings before = s;
        RunDirectoryMenu([&](Torveksetd& setd) {
            // The fields show the saved defaults and mail folder, not the encryptDir picked on the
            // encryption screen.
            EXPECT_EQ(setd.edit1->text().toStdString(), s.encryptDirDefault);
            EXPECT_EQ(setd.Edit2->text().toStdString(), s.decryptDirDefault);
            EXPECT_EQ(setd.Edit3->text().toStdString(), s.mailDir);
            Click(setd.OKBtn);
            EXPECT_EQ(setd.result(), QDialog::Accepted);
        });
        EXPECT_EQ(s.settingsDirty, dirty);
        // Nothing was edited, so the directory in use is not reset to its default.
        EXPECT_EQ(s.encryptDir, "/picked/elsewhere/");
        EXPECT_EQ(s.encryptDirDefault, before.encryptDirDefault);
        EXPECT_EQ(s.mailDir, before.mailDir);
        EXPECT_TRUE(seam.messages.empty());
    }
}

// Only the mail folder is edited, yet OK takes all three fields, marks the settings changed and
// puts both directories in use back to their defaults.
TEST_F(DirectorySettingsTest, ChangingOneFieldTakesAllThreeAndResetsTheDirectoriesInUse) {
    Settings& s = State().settings;
    s.encryptDir = "/picked/elsewhere/";
    s.decryptDir = "/picked/too/";
    const std::string encryptDefault = s.encryptDirDefault;
    const std::string decryptDefault = s.decryptDirDefault;
    RunDirectoryMenu([&](Torveksetd& setd) {
        // Typed without a final "/": kept as typed.
        TypeInto(setd.Edit3, QString::fromUtf8("/home/利用者/メール"));
        Click(setd.OKBtn);
    });
    EXPECT_EQ(s.settingsDirty, 1);
    EXPECT_EQ(s.mailDir, "/home/利用者/メール");
    EXPECT_EQ(s.encryptDir, encryptDefault);
    EXPECT_EQ(s.encryptDirDefault, encryptDefault);
    EXPECT_EQ(s.decryptDir, decryptDefault);
    EXPECT_EQ(s.decryptDirDefault, decryptDefault);

    // The change reaches the settings file at the end of the run, without the final "/".
    forms->Orvekan->close();
    const std::string file = Cp932ToUtf8(ReadFile(ProgramDir() + "orvekan.ini")).value_or("");
    // Lines end in CRLF, so the key must sit between two of them to be a whole line of its own.
    EXPECT_NE(file.find("\r\nDirectory3=/home/利用者/メール\r\n"), std::string::npos) << file;
}

TEST_F(DirectorySettingsTest, CancelDiscardsTypedTextAtTheNextShowing) {
    const std::string mail = State().settings.mailDir;
    RunDirectoryMenu([&](Torveksetd& setd) {
        TypeInto(setd.Edit3, "/tmp/typed");
        Click(setd.CancelBtn);
    });
    EXPECT_EQ(State().settings.mailDir, mail);
    EXPECT_EQ(State().settings.settingsDirty, 0);
    // A second showing must load the saved value again, not keep what was typed before Cancel.
    RunDirectoryMenu([&](Torveksetd& setd) {
        EXPECT_EQ(setd.Edit3->text().toStdString(), mail);
        Click(setd.CancelBtn);
    });
}

// A picked folder gets exactly one trailing "/", so "/" itself stays "/" rather than becoming
// "//".
TEST_F(DirectorySettingsTest, BrowsePutsThePickedDirectoryWithOneSlashIntoItsField) {
    const std::string picked = dir / "受信";
    ASSERT_EQ(mkdir(picked.c_str(), 0700), 0);
    const struct {
        std::string directory;
        std::string field;
    } cases[] = {{picked, picked + "/"}, {"/", "/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        // Cleared so that modalDialogs holds only this round's two dialogs.
        seam.ClearRecord();
        RunDirectoryMenu([&](Torveksetd& setd) {
            // Pushed from inside the settings script so that it is next in the queue when Button2
            // opens the browse dialog.
            seam.dialogScripts.push_back([&](QDialog& d) {
                auto& browse = static_cast<Torvekdir&>(d);
                browse.SetDirectory(c.directory);
                // The browse dialog's label shows the directory as set, without the slash the
                // field later gets.
                EXPECT_EQ(browse.Label1->text().toStdString(), c.directory);
                Click(browse.OKBtn);
                return QDialog::Rejected;
            });
            Click(setd.Button2);
            EXPECT_EQ(setd.Edit2->text().toStdString(), c.field);
            Click(setd.OKBtn);
        });
        EXPECT_EQ(seam.modalDialogs, (std::vector<std::string>{"orveksetd", "orvekdir"}));
        // The browsed value reaches the decryption default only through the OK click at the end of
        // the script.
        EXPECT_EQ(State().settings.decryptDirDefault, c.field);
    }
}

TEST_F(DirectorySettingsTest, BrowseCancelledLeavesTheField) {
    RunDirectoryMenu([&](Torveksetd& setd) {
        const QString before = setd.edit1->text();
        seam.dialogScripts.push_back([](QDialog& d) {
            Click(static_cast<Torvekdir&>(d).CancelBtn);
            return QDialog::Rejected;
        });
        Click(setd.Button1);
        // A cancelled browse leaves the encryption field's text as it was before Button1.
        EXPECT_EQ(setd.edit1->text(), before);
        Click(setd.CancelBtn);
    });
}

TEST_F(DirectorySettingsTest, DirectoryTheSettingsFileCannotHoldIsRefused) {
    const std::string before = State().settings.encryptDirDefault;
    RunDirectoryMenu([&](Torveksetd& setd) {
        // The character has no CP932 form, so orvekan.ini could not store it.
        setd.edit1->setText(QString::fromUtf8("/tmp/\xF0\x9F\x98\x80"));  // an emoji
        Click(setd.OKBtn);
        // The refused OK keeps the dialog open so the text can be corrected.
        EXPECT_TRUE(setd.isVisible());
        Click(setd.CancelBtn);
    });
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0], Box("「暗号化出力場所」に保存できない文字が含まれています。",
                                    "エラー", PromptIcon::Exclamation));
    EXPECT_EQ(State().settings.encryptDirDefault, before);
    // Nothing is saved, and the changed flag stays clear.
    EXPECT_EQ(State().settings.settingsDirty, 0);
}

}  // namespace
}  // namespace orvekan::testing
