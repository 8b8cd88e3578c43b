// "age の鍵" under 設定: making the person's identity or taking an identity file, the recipient
// shown and copied, and a stored identity that is never replaced.
#include "screens/age_identity_dialog.h"

#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/age_keys.h"
#include "screens/orvekan_main.h"
#include "store/age_identity_store.h"
#include "window_test_support.h"

namespace orvekan::testing {
namespace {

// Each test starts from a normally started program and works on the dialog object the menu itself
// opens, so whatever one showing leaves behind is what the next showing and the direct calls below
// see. `files` is a temporary folder that holds the identity files offered for import.
class AgeIdentityDialogTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartNormally();
        dialog = forms->AgeIdentity;
    }
    // Opens the dialog from the launcher's 設定 menu; `script` runs while it is shown.
    void OpenFromMenu(std::function<void()> script) {
        // The script is queued before the menu action fires, so that the modal showing finds it
        // waiting. Returning Accepted ends that showing once the script has clicked what it needs.
        seam.dialogScripts.push_back([script](QDialog&) {
            script();
            return int(QDialog::Accepted);
        });
        forms->Orvekan->G1->trigger();
    }
    // A status other than kOk fails the test but still returns the vector, which may be empty.
    // Callers therefore assert on its size before they index into it.
    std::vector<AgeIdentity> Stored() {
        std::vector<AgeIdentity> identities;
        EXPECT_EQ(ReadOwnAgeIdentities(ProgramDir(), identities), IdentityStoreStatus::kOk);
        return identities;
    }

    TAgeIdentityDialog* dialog = nullptr;
    TempDir files;
};

TEST_F(AgeIdentityDialogTest, CreatesTheIdentityOnceShowsItsRecipientAndCopiesIt) {
    EXPECT_EQ(forms->Orvekan->G1->text().toStdString(), "age の鍵(&G)");
    OpenFromMenu([&] {
        // With nothing stored, no recipient is shown and there is nothing to copy, but importing
        // is still offered.
        EXPECT_EQ(dialog->Recipient(), "");
        EXPECT_FALSE(dialog->CopyBtn->isEnabled());
        EXPECT_TRUE(dialog->ImportBtn->isEnabled());
        Click(dialog->CreateBtn);
    });
    // Creating the identity opened only this one dialog and showed no message box.
    EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"AgeIdentity"});
    EXPECT_TRUE(seam.messages.empty());
    const std::vector<AgeIdentity> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // The expected recipient is encoded from what was stored rather than written as a fixed
    // string, because each creation makes a new key.
    const std::string recipient = EncodeAgeRecipient(stored[0].recipient());
    EXPECT_EQ(dialog->Recipient(), recipient);
    EXPECT_TRUE(dialog->Edit1->isReadOnly());
    struct stat st {};
    ASSERT_EQ(stat(AgeIdentityPath(ProgramDir()).c_str(), &st), 0);
    // Only the permission bits are compared, so the file-type bits of st_mode do not matter. 0600
    // lets only the owner read and write the stored identity.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Shown again: the same recipient, copied through the seam; nothing can replace it.
    OpenFromMenu([&] {
        EXPECT_EQ(dialog->Recipient(), recipient);
        EXPECT_FALSE(dialog->CreateBtn->isEnabled());
        EXPECT_FALSE(dialog->ImportBtn->isEnabled());
        Click(dialog->CopyBtn);
    });
    EXPECT_EQ(seam.clipboard, recipient);
    // Calling the handler directly gets past the disabled button, which shows that the handler
    // itself refuses to replace an identity that already exists.
    dialog->CreateBtnClick();  // as if the button could still be pressed
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "age の鍵はすでにあります。置き換えはしません。\r\n'" +
                                         AgeIdentityPath(ProgramDir()) + "'");
    EXPECT_EQ(EncodeAgeRecipient(Stored()[0].recipient()), recipient);
}

TEST_F(AgeIdentityDialogTest, ImportsAnIdentityFileOrSaysWhyNot) {
    const AgeIdentity theirs = AgeIdentity::Generate();
    const std::string keygen = FormatIdentityFile(theirs, "2026-01-02T03:04:05Z");
    const struct {
        const char* name;
        std::string content;
        std::string message;  // empty: imported
    } cases[] = {
        {"not-a-key.txt", "hello\n", "age の鍵ファイルとして読めません (1行目)。"},
        {"plugin.txt", "# made elsewhere\nAGE-PLUGIN-YUBIKEY-1QQQQQQ\n",
         "この種類の age の鍵 (ポスト量子・プラグイン) には対応していません (2行目)。"},
        {"missing.txt", "", "ファイルがオープンできません。"},
        {"key.txt", keygen, ""},
    };
    // The dialog is activated without a modal showing. Its buttons then match an empty store, so
    // importing is possible.
    dialog->FormActivate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files / c.name;
        // missing.txt has no content, so it is never written and opening it fails.
        if (!c.content.empty()) WriteFile(path, c.content);
        // Clearing the record lets each case expect exactly one file request and only its own
        // messages.
        seam.ClearRecord();
        seam.fileNames.push_back(path);
        Click(dialog->ImportBtn);
        ASSERT_EQ(seam.fileRequests.size(), 1u);
        EXPECT_EQ(seam.fileRequests[0].filter, TAgeIdentityDialog::kImportFilter);
        if (c.message.empty()) {
            EXPECT_TRUE(seam.messages.empty());
            EXPECT_EQ(dialog->Recipient(), EncodeAgeRecipient(theirs.recipient()));
            // Kept as age-keygen wrote it, so that age reads it as well.
            EXPECT_EQ(ReadFile(AgeIdentityPath(ProgramDir())), keygen);
        } else {
            EXPECT_EQ(seam.messages,
                      std::vector<PromptMessage>{Box(c.message + "\r\n'" + path + "'", "エラー",
                                                     PromptIcon::Exclamation)});
            // A refused file writes nothing to the store, so the next case still starts with no
            // identity.
            EXPECT_FALSE(FileExists(AgeIdentityPath(ProgramDir())));
            EXPECT_EQ(dialog->Recipient(), "");
        }
    }
    // The valid file comes last in the table because, once it has been imported, importing is no
    // longer offered.
    EXPECT_FALSE(dialog->ImportBtn->isEnabled());
}

TEST_F(AgeIdentityDialogTest, AStoredFileThatCannotBeReadIsNeitherShownNorReplaced) {
    WriteFile(AgeIdentityPath(ProgramDir()), "damaged\n");
    dialog->FormActivate();
    EXPECT_EQ(dialog->Recipient(), "");
    EXPECT_FALSE(dialog->CopyBtn->isEnabled());
    // Both creating and importing are disabled, so an unreadable stored file cannot be
    // overwritten. Label2 carries the reason together with its line number.
    EXPECT_FALSE(dialog->CreateBtn->isEnabled());
    EXPECT_FALSE(dialog->ImportBtn->isEnabled());
    EXPECT_NE(dialog->Label2->text().toStdString().find("鍵ファイルを読めません (1行目)。"),
              std::string::npos);
    Click(dialog->HelpBtn);
    EXPECT_EQ(seam.helpCalls, (std::vector<ScriptedUiSeam::HelpCall>{{HelpCommand::Context, 940}}));
}

}  // namespace
}  // namespace orvekan::testing
