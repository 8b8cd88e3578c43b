// The run from the program's start to its end: first start, normal start, unreadable settings,
// the command-line file, saving at the end.
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/password.h"
#include "engine/pipelines.h"
#include "screens/orvek1.h"
#include "screens/orvek_pass.h"
#include "screens/orvek2.h"
#include "screens/orvekan_main.h"
#include "screens/window_logic.h"
#include "store/instance_lock.h"
#include "store/program_paths.h"
#include "store/own_password_store.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// Drives the main window through whole runs against a scripted UI seam that records modal dialogs,
// message boxes and help calls, then checks what each run left on disk: the settings file, the
// work folders and the stored own public password. Each test builds the forms with CreateForms and
// starts or ends the run through FormActivate or close. Scripts queued in seam.dialogScripts
// answer the modal dialogs in turn. A test that needs a second start resets the forms and the
// program state before building them again. IsDir and SettingsLines read back the results;
// SettingsLines turns the CP932, CRLF settings file into UTF-8 lines that can be compared with
// literals.
bool IsDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Splits on CRLF only, so a bare LF stays inside its line, and a trailing CRLF adds no empty last
// line: for "a\r\nb\r\n" start goes 0, 3, 6 and stops at the size 6, giving {"a", "b"}. A line
// that fails CP932 conversion becomes "?", so a bad byte shows up as a mismatch rather than an
// exception.
std::vector<std::string> SettingsLines(const std::string& path) {
    std::vector<std::string> lines;
    const std::string bytes = ReadFile(path);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(Cp932ToUtf8(bytes.substr(start, end - start)).value_or("?"));
        start = end + 2;
    }
    return lines;
}

using StartupTest = WindowTest;

TEST_F(StartupTest, FirstStartFromAnEmptyFolderWritesSettingsAndFoldersAndAsksForARestart) {
    CreateForms();
    // A fresh program folder has no settings file, so creating the forms alone marks set-up as
    // pending and startup as incomplete, before anything is shown.
    EXPECT_EQ(State().startup.setupPending, 1);
    EXPECT_EQ(State().startup.startupIncomplete, 1);
    // The set-up form has no current-public-password row.
    EXPECT_TRUE(forms->OrvekPass->Label5->isHidden());
    EXPECT_TRUE(forms->OrvekPass->Edit4->isHidden());

    // Answers the next modal dialog the seam opens: the password goes into Edit2, then Button1 and
    // OK are clicked inside the script.
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& pass = static_cast<TOrvekPass&>(d);
        TypeInto(pass.Edit2, "hidamari");
        Click(pass.Button1);
        Click(pass.OKBtn);
        return QDialog::Rejected;  // the dialog's own result counts
    });
    // Activation runs the first-start sequence: the set-up dialog, the restart message and the
    // closing of the window.
    forms->Orvekan->FormActivate();

    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"OrvekPass"});
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0], Box("もう一度、起動し直してください。", "確認",
                                    PromptIcon::Exclamation));
    EXPECT_TRUE(forms->Orvekan->Closed());

    const std::string programDir = ProgramDir();
    // ProgramDir ends in a separator, and Directory0 is written without it, so the last character
    // is dropped, turning "/x/orvekan/" into "/x/orvekan". The other three entries append a name
    // to the full ProgramDir.
    const std::string bare = programDir.substr(0, programDir.size() - 1);
    EXPECT_EQ(SettingsLines(programDir + "orvekan.ini"),
              (std::vector<std::string>{
                  "[Directory]", "Directory0=" + bare, "Directory1=" + programDir + "crypt",
                  "Directory2=" + programDir + "temp", "Directory3=" + programDir + "mail",
                  "[Param]", "Check1=False", "Check2=False", "Check3=False", "Check4=True",
                  "Check5=False", "Check6=False", "Check7=False", "Check8=False", "発信者=",
                  "Password=", "FontName=ＭＳ ゴシック", "FontSize=10"}));
    for (const char* sub : {"crypt", "temp", "mail"}) {
        EXPECT_TRUE(IsDir(programDir + sub)) << sub;
    }
    std::string stored;
    // The stored value is what DerivePassword(0, ...) gives for the typed text, so the derived
    // password is stored, not the text typed into the dialog.
    ASSERT_EQ(ReadOwnPublicPassword(programDir, stored), OwnPasswordRead::Stored);
    EXPECT_EQ(stored, DerivePassword(0, "hidamari"));
    // The dialog opened its help topic; the end of the run closed help.
    EXPECT_EQ(seam.helpCalls.front(), (ScriptedUiSeam::HelpCall{HelpCommand::Context, 900}));
    EXPECT_EQ(seam.helpCalls.back(), (ScriptedUiSeam::HelpCall{HelpCommand::Quit, 0}));

    // The next start is a normal one.
    forms.reset();
    // Both the forms and the global program state are reset; otherwise the first run's set-up
    // flags would still be set when the second run's forms are created.
    ResetProgramState();
    CreateForms();
    EXPECT_EQ(State().startup.setupPending, 0);
    EXPECT_EQ(State().startup.startupIncomplete, 0);
    EXPECT_EQ(State().startup.ownPublicPassword, DerivePassword(0, "hidamari"));
    // Once a password is stored, the password form shows the current-public-password row again.
    EXPECT_FALSE(forms->OrvekPass->Label5->isHidden());
}

// Cancelling the set-up dialog closes the window with no message. It leaves neither a settings
// file nor a stored password; ReadIfExists reports the absent file as "<missing>".
TEST_F(StartupTest, CancelledFirstStartStoresNothing) {
    CreateForms();
    seam.dialogScripts.push_back([](QDialog& d) {
        Click(static_cast<TOrvekPass&>(d).CancelBtn);
        return QDialog::Rejected;
    });
    forms->Orvekan->FormActivate();
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(forms->Orvekan->Closed());
    EXPECT_EQ(ReadIfExists(ProgramDir() + "orvekan.ini"), "<missing>");
    std::string stored;
    EXPECT_EQ(ReadOwnPublicPassword(ProgramDir(), stored), OwnPasswordRead::Missing);
}

TEST_F(StartupTest, FirstStartThatCannotWriteItsSettingsSaysSoInsteadOfAskingForARestart) {
    CreateForms();
    // A folder where the settings file belongs: the file cannot be made.
    ASSERT_EQ(mkdir((ProgramDir() + "orvekan.ini").c_str(), 0700), 0);
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& pass = static_cast<TOrvekPass&>(d);
        TypeInto(pass.Edit2, "hidamari");
        Click(pass.Button1);
        Click(pass.OKBtn);
        return QDialog::Rejected;
    });
    forms->Orvekan->FormActivate();
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].caption, "エラー");
    EXPECT_EQ(seam.messages[0].icon, PromptIcon::Exclamation);
    // rfind from position 0 checks only that the text starts with the fixed sentence; what follows
    // it is left unchecked, and the whole text is printed if the check fails.
    EXPECT_EQ(seam.messages[0].text.rfind("初期設定を保存できませんでした。\r\n", 0), 0u)
        << seam.messages[0].text;
    EXPECT_TRUE(forms->Orvekan->Closed());
}

TEST_F(StartupTest, NormalStartLoadsSettingsAndStaysOpen) {
    // Leaves the program folder as a completed first start would, so the forms built next take the
    // normal path.
    PrepareFinishedFirstStart();
    CreateForms();
    forms->Orvekan->FormActivate();
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_FALSE(forms->Orvekan->Closed());
    EXPECT_EQ(State().startup.startupIncomplete, 0);
    // The defaults point the encryption folder at the crypt subfolder with a trailing separator,
    // and the home folder at the program folder itself.
    EXPECT_EQ(State().startup.archiverAvailable, 1);
    EXPECT_EQ(State().settings.encryptDirDefault, ProgramDir() + "crypt/");
    EXPECT_EQ(State().settings.homeDir, ProgramDir());
}

TEST_F(StartupTest, MissingSettingsFileIsReportedTheRunEndsAndTheNextStartWorks) {
    PrepareFinishedFirstStart();
    const std::string ini = ProgramDir() + "orvekan.ini";
    // The file a finished first start wrote is kept, so the default file written again after the
    // loss can be compared with it byte for byte.
    const std::string defaults = ReadFile(ini);
    ASSERT_EQ(std::remove(ini.c_str()), 0);
    CreateForms();
    EXPECT_EQ(seam.messages,
              (std::vector<PromptMessage>{
                  Box("ファイルがオープンできません。", "エラー", PromptIcon::Exclamation),
                  Box("設定ファイルがなかったため、初期設定で作り直しました。もう一度、起動し直してください。",
                      "確認", PromptIcon::Exclamation)}));
    EXPECT_EQ(State().startup.startupIncomplete, 1);
    // This run ends without saving anything of its own.
    State().settings.settingsDirty = 1;
    State().settings.mailDir = "/elsewhere/";
    forms->Orvekan->FormActivate();
    EXPECT_TRUE(forms->Orvekan->Closed());
    EXPECT_EQ(ReadFile(ini), defaults);

    forms.reset();
    ResetProgramState();
    // ClearRecord empties the seam's record, so the second start's messages are judged on their
    // own.
    seam.ClearRecord();
    CreateForms();
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(State().startup.startupIncomplete, 0);
}

TEST_F(StartupTest, SettingsThatCannotBeReadAreReportedAndLeftAlone) {
    PrepareFinishedFirstStart();
    const std::string ini = ProgramDir() + "orvekan.ini";
    // Something that exists but is no file: nothing may be written in its place.
    ASSERT_EQ(std::remove(ini.c_str()), 0);
    ASSERT_EQ(mkdir(ini.c_str(), 0700), 0);
    // Something that exists but is not a regular file draws a single error box and marks startup
    // incomplete, with no rewrite of defaults.
    CreateForms();
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].caption, "エラー");
    EXPECT_EQ(seam.messages[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(State().startup.startupIncomplete, 1);
    // As in the missing-file case, the dirty flag is set to show the end of the run still writes
    // nothing; the folder survives where the file would be.
    State().settings.settingsDirty = 1;
    forms->Orvekan->FormActivate();
    EXPECT_TRUE(forms->Orvekan->Closed());
    EXPECT_TRUE(IsDir(ini));
}

TEST_F(StartupTest, SettingsAreWrittenAtTheEndOnlyWhenDirty) {
    for (int dirty : {0, 1}) {
        SCOPED_TRACE(dirty);
        forms.reset();
        ResetProgramState();
        // Each pass gets a fresh data folder through XDG_DATA_HOME, so the program folder and its
        // settings file are created under that folder's orvekan subfolder.
        TempDir fresh;
        setenv("XDG_DATA_HOME", fresh.path().c_str(), 1);
        PrepareFinishedFirstStart();
        const std::string ini = fresh.path() + "orvekan/orvekan.ini";
        CreateForms();
        // A line the program would never write shows whether the file was replaced.
        WriteFile(ini, ReadFile(ini) + "Marker=1\r\n");
        State().settings.settingsDirty = dirty;
        State().settings.mailDir = "/elsewhere/";
        // Closing the window is the end of the run that saves dirty settings.
        forms->Orvekan->close();
        EXPECT_TRUE(forms->Orvekan->Closed());
        const std::string after = ReadFile(ini);
        // With dirty 0 the marker and the old mail folder survive; with dirty 1 the whole file is
        // rewritten, dropping the marker and writing Directory3 from the changed mail folder.
        EXPECT_EQ(after.find("Marker=1") == std::string::npos, dirty == 1);
        EXPECT_EQ(after.find("Directory3=/elsewhere") != std::string::npos, dirty == 1);
        forms.reset();
    }
}

TEST_F(StartupTest, CommandLineFileChoosesTheScreenByItsContent) {
    PrepareFinishedFirstStart();
    // A real container, a ".cry" that is not one, and a file that does not exist.
    const std::string plain = dir / "plain.txt";
    WriteFile(plain, "本文です。\r\n");
    const std::string container = dir / "sent.cry";
    const std::string armour = dir / "sent.txt";
    // The engine makes one binary container and one text armour of the same plain file, both of
    // them real encrypted input.
    ASSERT_EQ(EncryptFile({ProgramDir(), {}}, {.inputPath = plain,
                                               .binaryPath = container,
                                               .textPath = armour,
                                               .title = "題",
                                               .fromName = "送信者",
                                               .toName = "宛先",
                                               .toPublicPassword = "Ab3dEf9h"}),
              EncryptStatus::kOk);
    const std::string fake = dir / "fake.cry";
    WriteFile(fake, "not a container at all");

    // Both real outputs open decryption. The fake .cry opens encryption, so the choice goes by
    // content, not by extension. A missing file opens no screen.
    const struct {
        std::string path;
        StartupScreen screen;
    } cases[] = {
        {container, StartupScreen::Decryption},
        {armour, StartupScreen::Decryption},
        {fake, StartupScreen::Encryption},
        {plain, StartupScreen::Encryption},
        {dir / "missing.cry", StartupScreen::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        forms.reset();
        ResetProgramState();
        // Only the first argument counts.
        CreateForms({c.path, plain});
        // The first argument is held in startupFile until activation consumes it and clears it.
        EXPECT_EQ(State().startup.startupFile, c.path);
        forms->Orvekan->FormActivate();
        EXPECT_EQ(forms->Orvekan->LastStartupScreen(), c.screen);
        EXPECT_TRUE(State().startup.startupFile.empty());
        // The screen the file belongs to took it as its input.
        EXPECT_EQ(forms->Orvek1->Edit1->text().toStdString(),
                  c.screen == StartupScreen::Encryption ? c.path : "");
        EXPECT_EQ(forms->Orvek2->Edit1->text().toStdString(),
                  c.screen == StartupScreen::Decryption ? c.path : "");
        EXPECT_TRUE(seam.messages.empty());
        EXPECT_FALSE(forms->Orvekan->Closed());
    }
}

TEST_F(StartupTest, SecondInstanceIsToldAndGetsNoLock) {
    // ResolveProgramDir has to agree with the test's ProgramDir so that both claims contend for
    // the same lock.
    ASSERT_EQ(ResolveProgramDir(), ProgramDir());
    InstanceLock first;
    ScriptedUiSeam firstSeam;
    ASSERT_EQ(ClaimSingleInstance(firstSeam, first, ProgramDir()), ClaimOutcome::Run);
    EXPECT_TRUE(firstSeam.messages.empty());

    InstanceLock second;
    // A claim made while the lock is held is refused. Only the second seam shows the error box,
    // and the second lock stays unheld.
    EXPECT_EQ(ClaimSingleInstance(seam, second, ProgramDir()), ClaimOutcome::Refused);
    EXPECT_FALSE(second.Held());
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0],
              Box("Orvekan は別の画面またはコマンドで実行中です。終了してから、もう一度実行してください。",
                  "エラー", PromptIcon::Exclamation));

    // After release, the same InstanceLock object that was refused can claim the lock and run,
    // without any message.
    first.Release();
    seam.ClearRecord();
    EXPECT_EQ(ClaimSingleInstance(seam, second, ProgramDir()), ClaimOutcome::Run);
    EXPECT_TRUE(seam.messages.empty());
}

}  // namespace
}  // namespace orvekan::testing
