/*
 * Exercises program start-up: InitPaths finds or makes the program folder and tells a first start
 * (setupPending set) from a normal one by the own-password store. CompleteFirstStart then stores
 * the password from state and writes the subfolders and default settings. Further tests cover how
 * the folder and home directory are chosen, folder permissions, damaged or missing stores, and
 * ResetProgramState. All of them share the program state reached through State(), so each later
 * stage reads what the earlier one left there.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/file_name.h"
#include "engine/container.h"
#include "store/own_password_store.h"
#include "store/program_paths.h"
#include "store/settings_file.h"
#include "store/startup.h"
#include "store_test_helpers.h"

namespace orvekan::testing {
namespace {

// Masks with 07777 so that setuid, setgid or sticky bits also make a 0700 or 0600 comparison fail.
// If stat fails, the zeroed struct gives 0.
mode_t Permissions(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// False for a missing path as well as for a file.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class Startup : public StoreTest {
protected:
    // The program folder the tests expect start-up to use, with the trailing separator that
    // InitPaths keeps.
    std::string programDir() { return dir / "orvekan/"; }
};

TEST_F(Startup, FirstStartThenNormalStart) {
    StartupState& s = State().startup;
    ASSERT_EQ(InitPaths(), kInitPathsFirstStart);
    EXPECT_EQ(s.setupPending, 1);
    EXPECT_EQ(s.programDir, programDir());
    EXPECT_EQ(Permissions(s.programDir), 0700u);
    EXPECT_EQ(s.settingsPath, programDir() + "orvekan.ini");
    EXPECT_EQ(s.identText, IdentText);
    EXPECT_EQ(s.ownPublicPassword, "");

    // CompleteFirstStart takes the password from state, so it must be set before the call.
    s.ownPublicPassword = "Ab3dE6g9";  // what the set-up dialog confirmed
    ASSERT_EQ(CompleteFirstStart(), kFirstStartOk);
    for (const char* sub : {"crypt", "temp", "mail"}) {
        EXPECT_TRUE(IsDirectory(programDir() + sub)) << sub;
    }
    EXPECT_EQ(Permissions(programDir() + "ownpass"), 0600u);
    EXPECT_EQ(ReadFile(programDir() + "ownpass"), "Ab3dE6g9\n");

    // The next run.
    ResetProgramState();
    // Set to 1 again so the next check shows that a normal start clears it.
    s.setupPending = 1;
    ASSERT_EQ(InitPaths(), kInitPathsOk);
    EXPECT_EQ(s.setupPending, 0);
    EXPECT_EQ(s.ownPublicPassword, "Ab3dE6g9");
    ASSERT_EQ(LoadSettings(), kSettingsOk);
    const Settings& v = State().settings;
    EXPECT_EQ(v.homeDir, programDir());
    EXPECT_EQ(v.encryptDir, programDir() + "crypt/");
    EXPECT_EQ(v.decryptDirDefault, programDir() + "temp/");
    EXPECT_EQ(v.mailDir, programDir() + "mail/");
    EXPECT_EQ(v.check4, "True");
    EXPECT_EQ(v.fontName, "ＭＳ ゴシック");
    // The own public password lives apart from the settings file.
    EXPECT_EQ(ReadFile(s.settingsPath).find("Ab3dE6g9"), std::string::npos);

    // Marked dirty, since SaveSettings writes nothing otherwise.
    State().settings.senderName = "山田";
    State().settings.check1 = "True";
    State().settings.settingsDirty = 1;
    ASSERT_EQ(SaveSettings(), kSettingsOk);
    ResetProgramState();
    ASSERT_EQ(InitPaths(), kInitPathsOk);
    ASSERT_EQ(LoadSettings(), kSettingsOk);
    // A saved value survives a full reset, InitPaths and LoadSettings, as on a new run.
    EXPECT_EQ(State().settings.senderName, "山田");
}

TEST_F(Startup, HomeDirectoryIsTheFallbackWithoutXdgDataHome) {
    unsetenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    // HOME is restored right after the call, before the checks, so later tests see the real value.
    // ResolveProgramDir also creates the folder it returns.
    setenv("HOME", dir.path().c_str(), 1);
    std::string resolved = ResolveProgramDir();
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(resolved, dir / ".local/share/orvekan/");
    EXPECT_TRUE(IsDirectory(resolved));
}

TEST_F(Startup, ARelativeXdgDataHomeIsIgnored) {
    // Only an absolute XDG_DATA_HOME counts; a relative one falls back to HOME as if it were
    // unset.
    setenv("XDG_DATA_HOME", "relative/place", 1);
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", dir.path().c_str(), 1);
    std::string resolved = ResolveProgramDir();
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(resolved, dir / ".local/share/orvekan/");
}

TEST_F(Startup, WithoutAUsableHomeTheHomeFolderComesFromThePasswordDatabase) {
    const struct passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // The cast gives the list one element type, const char*. Unset, empty and relative HOME values
    // all fall back to the password database entry.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        if (home) {
            setenv("HOME", home, 1);
        } else {
            unsetenv("HOME");
        }
        EXPECT_EQ(UserHomeFolder(), user->pw_dir) << (home ? home : "(unset)");
    }
    // An absolute HOME is used as given.
    setenv("HOME", dir.path().c_str(), 1);
    EXPECT_EQ(UserHomeFolder(), dir.path());
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(Startup, ALooserDataFolderIsTightenedToTheOwnerAlone) {
    ASSERT_EQ(mkdir(programDir().c_str(), 0700), 0);
    // chmod is used because the mode given to mkdir is reduced by the umask, so 0755 could not be
    // set that way.
    ASSERT_EQ(chmod(programDir().c_str(), 0755), 0);
    EXPECT_EQ(ResolveProgramDir(), programDir());
    EXPECT_EQ(Permissions(programDir()), 0700u);
}

TEST_F(Startup, AFileWhereTheFolderBelongsIsAFailure) {
    // A plain file named like the program folder makes InitPaths fail instead of counting as a
    // first start.
    WriteFile(dir / "orvekan", "not a folder");
    std::string error;
    EXPECT_EQ(InitPaths(&error), kInitPathsFailed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(State().startup.setupPending, 0);
}

// A damaged store must not start a set-up, which would overwrite the settings file.
TEST_F(Startup, ADamagedPasswordStoreIsAFailureNotAFirstStart) {
    // Each content is malformed: empty, too short, sixteen characters, or a space inside eight.
    for (const char* content : {"", "short\n", "Ab3dE6g9Ab3dE6g9\n", "Ab3d 6g9\n"}) {
        ResetProgramState();
        // EEXIST is accepted because the folder from the previous round is still there.
        ASSERT_EQ(mkdir(programDir().c_str(), 0700) == 0 || errno == EEXIST, true);
        WriteFile(programDir() + "ownpass", content);
        std::string error;
        EXPECT_EQ(InitPaths(&error), kInitPathsFailed) << content;
        EXPECT_NE(error.find("ownpass"), std::string::npos) << error;
        EXPECT_EQ(State().startup.setupPending, 0);
    }
}

TEST_F(Startup, FirstStartStopsWhenThePasswordCannotBeStored) {
    // The 5-character password is refused before anything is written, so neither file exists
    // afterwards.
    ASSERT_EQ(InitPaths(), kInitPathsFirstStart);
    State().startup.ownPublicPassword = "short";
    EXPECT_EQ(CompleteFirstStart(), kFirstStartNoPassword);
    EXPECT_FALSE(FileExists(State().startup.settingsPath));
    EXPECT_FALSE(FileExists(programDir() + "ownpass"));
}

TEST_F(Startup, FirstStartReportsASettingsFileThatCannotBeWritten) {
    ASSERT_EQ(InitPaths(), kInitPathsFirstStart);
    State().startup.ownPublicPassword = "Ab3dE6g9";
    {
        // The settings file cannot be put in place.
        RecordingCalls calls;
        // Only the final rename onto the settings path fails, so the settings file is never put in
        // place.
        calls.failRenameTo = PathName(State().startup.settingsPath);
        ScopedFileSystemCalls use(calls);
        EXPECT_EQ(CompleteFirstStart(), kFirstStartNoSettings);
    }
    // The password is kept, so the next start reports the missing settings file.
    ResetProgramState();
    // ownpass was written before the settings failed, so this start is normal, not a first start,
    // and LoadSettings then finds no file.
    EXPECT_EQ(InitPaths(), kInitPathsOk);
    EXPECT_EQ(LoadSettings(), kSettingsCannotOpen);
}

TEST_F(Startup, PasswordStoreAcceptsOnlyPublicPasswords) {
    // A well-formed password has exactly eight characters. "/" and "{" fall just outside the
    // accepted characters.
    EXPECT_TRUE(IsWellFormedPublicPassword("0000zzzz"));
    EXPECT_FALSE(IsWellFormedPublicPassword("0000zzz"));
    EXPECT_FALSE(IsWellFormedPublicPassword("0000zzz{"));
    EXPECT_FALSE(IsWellFormedPublicPassword("/000zzzz"));
    const std::string p = dir.path();
    ASSERT_TRUE(StoreOwnPublicPassword(p, "0000zzzz"));
    // Refused, and the earlier password stays stored.
    EXPECT_FALSE(StoreOwnPublicPassword(p, "0000 zzz"));
    std::string back;
    EXPECT_EQ(ReadOwnPublicPassword(p, back), OwnPasswordRead::Stored);
    EXPECT_EQ(back, "0000zzzz");
}

TEST_F(Startup, ProgramStateStartsAsAFreshProcess) {
    State().viewer.viewerRecipientFilter = "ABCDEFGH";
    State().signing.signAttempts = 3;
    State().decryption.containerSummary.header.title = "x";
    State().startup.startupIncomplete = 0;
    ResetProgramState();
    // Reset brings the fields back to their start values, for example "*" for the filter and 1 for
    // startupIncomplete.
    EXPECT_EQ(State().viewer.viewerRecipientFilter, "*");
    EXPECT_EQ(State().signing.signAttempts, 0);
    EXPECT_EQ(State().decryption.containerSummary.header.title, "");
    // Nothing is saved before the settings were loaded.
    EXPECT_EQ(State().startup.startupIncomplete, 1);
    EXPECT_EQ(State().startup.archiverAvailable, 0);
}

}  // namespace
}  // namespace orvekan::testing
