// Sending: the send command dialog, the confirmation and the command started with its
// arguments, never through a shell.
#include <QTest>
#include <chrono>
#include <thread>

#include "mail/mail_text.h"
#include "mail/orvek_comd.h"
#include "mail/orvek_mail5.h"
#include "mail_test_support.h"
#include "screens/orvekan_main.h"
#include "screens/qt_ui_seam.h"

namespace orvekan::testing {
namespace {

class MailSendTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        WriteAddressBook("佐藤 花子," + recipientPublic + ",03-1234-5678,hanako@example.jp,\r\n");
    }
    // An encrypted mail in the cipher pane, made with this title.
    void PrepareCipherText(const std::string& title = "打合せの件") {
        Encrypt("本文です。\n", MailInput::Titled(title));
        ASSERT_FALSE(Text(Editor().RichEdit2).empty());
        seam.clipboard.clear();
        seam.ClearRecord();
    }
    // Sets the template as the send command dialog does and lets the editor see it.
    void SetTemplate(const std::string& commandTemplate) {
        State().settings.mailSend = commandTemplate;
        Editor().FormActivate();
    }
    // Presses "暗号ﾒｰﾙ送信" and answers the confirmation.
    void Send(int answer = QDialog::Accepted) {
        seam.dialogScripts.push_back([this, answer](QDialog& d) {
            auto& m = static_cast<TOrvekMail5&>(d);
            shownAddress = m.Edit1->text().toStdString();
            shownName = m.Edit2->text().toStdString();
            return answer;
        });
        Click(Editor().SpeedButton11);
    }
    std::string shownAddress, shownName;
};

TEST_F(MailSendTest, TemplatesExpandIntoArgumentLists) {
    CreateMail();
    PrepareCipherText();
    const std::string file = CipherWorkFile();
    const struct {
        const char* name;
        std::string commandTemplate;
        std::vector<std::string> started;
    } cases[] = {
        {"address twice", "mailer %%A %%A", {"mailer", "hanako@example.jp", "%%A"}},
        {"no placeholders", "mailer --compose", {"mailer", "--compose"}},
        {"all three",
         "\"/opt/my mail/send\" -t %%A -s \"%%T\" -a %%F",
         {"/opt/my mail/send", "-t", "hanako@example.jp", "-s", "打合せの件", "-a", file}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTemplate(c.commandTemplate);
        seam.ClearRecord();
        seam.clipboard.clear();
        Send();
        EXPECT_EQ(shownAddress, "hanako@example.jp");
        EXPECT_EQ(shownName, "佐藤 花子");
        EXPECT_EQ(seam.startedPrograms, std::vector<std::vector<std::string>>{c.started});
        EXPECT_EQ(seam.clipboard, Text(Editor().RichEdit2));
        EXPECT_TRUE(seam.messages.empty());
        // The started command reads the cipher text file; without "%%F" none is left.
        const bool usesFile = c.commandTemplate.find("%%F") != std::string::npos;
        ASSERT_EQ(FileExists(file), usesFile);
        if (usesFile) {
            EXPECT_EQ(*ReadMailTextFile(file, nullptr), Text(Editor().RichEdit2));
        }
        EXPECT_FALSE(FileExists(PlainWorkFile()));
    }
}

TEST_F(MailSendTest, HostileTitleArrivesAsOneArgument) {
    CreateMail();
    const std::string title = "x\"; rm -rf ~; \"";
    PrepareCipherText(title);
    SetTemplate("/usr/bin/mailer -s %%T %%A");
    Send();
    EXPECT_EQ(seam.startedPrograms, (std::vector<std::vector<std::string>>{
                                        {"/usr/bin/mailer", "-s", title, "hanako@example.jp"}}));
}

// Starts the programs for real, like the desktop program, and answers everything else from
// the script.
class LaunchingSeam : public ScriptedUiSeam {
public:
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
        ScriptedUiSeam::StartProgram(program, args);
        return real.StartProgram(program, args);
    }
    QtUiSeam real;
};

TEST_F(MailSendTest, ARealProgramGetsTheHostileTitleAsOneArgument) {
    // The same flow through a seam that really starts the program.
    mail.reset();
    LaunchingSeam launching;
    auto realForms = std::make_unique<Forms>(launching, std::vector<std::string>{});
    MailForms realMail(*realForms);
    TOrvekMail& editor = *realMail.OrvekMail;
    editor.show();

    const std::string title = "x\"; rm -rf ~; \"";
    const std::string out = dir / "args.txt";
    const std::string marker = dir / "pwned";
    editor.RichEdit1->setPlainText("本文\n");
    launching.dialogScripts.push_back([&](QDialog& d) {
        auto& m = static_cast<TOrvekMail1&>(d);
        m.Edit1->setText(Q(title));
        m.Edit4->setText(Q(recipientPublic));
        m.CheckBox7->setChecked(false);
        Click(m.BitBtn1);
        return QDialog::Rejected;
    });
    Click(editor.SpeedButton4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.Running(); }, 60000));
    ASSERT_FALSE(editor.CipherText().empty());

    State().settings.mailSend = std::string("\"") + WRITE_ARGS_BINARY + "\" \"" + out +
                                "\" %%A %%T \"$(touch " + marker + ")\" %%F";
    editor.FormActivate();
    launching.dialogScripts.push_back([](QDialog&) { return QDialog::Accepted; });
    Click(editor.SpeedButton11);
    ASSERT_EQ(launching.startedPrograms.size(), 1u);

    // The program runs on its own; wait for what it wrote.
    for (int i = 0; i < 600 && !FileExists(out); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(FileExists(out));
    const std::string path = ProgramDir() + "mailcry.txt";
    const std::string dollar = "$(touch " + marker + ")";
    EXPECT_EQ(ReadFile(out), "17:hanako@example.jp\n" + std::to_string(title.size()) + ":" + title +
                                 "\n" + std::to_string(dollar.size()) + ":" + dollar + "\n" +
                                 std::to_string(path.size()) + ":" + path + "\n");
    EXPECT_FALSE(FileExists(marker));
    EXPECT_EQ(launching.clipboard, editor.CipherText());
}

TEST_F(MailSendTest, CancelStartsNothingAndLeavesNoCipherFile) {
    CreateMail();
    PrepareCipherText();
    SetTemplate("mailer %%F");
    Send(QDialog::Rejected);
    EXPECT_TRUE(seam.startedPrograms.empty());
    EXPECT_TRUE(seam.clipboard.empty());
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(MailSendTest, UnknownRecipientBlankTemplateAndFailures) {
    WriteAddressBook("別人,Zz9zZz9z,,x@example.jp,\r\n");
    CreateMail();
    PrepareCipherText();

    // Nobody in the book: empty address, "%%A" removed.
    SetTemplate("mailer %%A --end");
    Send();
    EXPECT_EQ(shownAddress, "");
    EXPECT_EQ(seam.startedPrograms, (std::vector<std::vector<std::string>>{{"mailer", "--end"}}));

    // Blanks only: the button works, the cipher text reaches the clipboard, nothing starts.
    SetTemplate("   ");
    EXPECT_TRUE(Editor().SpeedButton11->isEnabled());
    seam.ClearRecord();
    Send();
    EXPECT_TRUE(seam.startedPrograms.empty());
    EXPECT_EQ(seam.clipboard, Text(Editor().RichEdit2));

    // A program that cannot be started is reported, and its file is not left behind.
    SetTemplate("no-such-mailer %%F");
    seam.ClearRecord();
    seam.startProgramResult = false;
    Send();
    EXPECT_EQ(seam.messages, std::vector{Box("送信ｺﾏﾝﾄﾞを起動できません。\r\n'no-such-mailer'",
                                             kCaptionError, PromptIcon::Exclamation)});
    EXPECT_TRUE(NoWorkFiles());

    // Not a container: refused, the pane cleared, nothing asked.
    seam.ClearRecord();
    Editor().RichEdit2->setPlainText("ただの文章");
    Click(Editor().SpeedButton11);
    EXPECT_EQ(seam.messages, std::vector{Box("暗号テキストではありません。", kCaptionError,
                                             PromptIcon::Question)});
    EXPECT_TRUE(seam.modalDialogs.empty());
    EXPECT_TRUE(Text(Editor().RichEdit2).empty());
    EXPECT_TRUE(NoWorkFiles());

    // An empty pane does nothing at all.
    seam.ClearRecord();
    Click(Editor().SpeedButton11);
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(seam.modalDialogs.empty());
}

TEST_F(MailSendTest, SendCommandDialogAndTheButtonFollowingIt) {
    CreateMail();
    EXPECT_FALSE(Editor().SpeedButton11->isEnabled());
    EXPECT_FALSE(Editor().K11->isEnabled());
    ASSERT_TRUE(forms->Orvekan->K2->isEnabled());
    ASSERT_TRUE(forms->Orvekan->BitBtn6->isEnabled());

    // Cancel changes nothing.
    State().settings.settingsDirty = 0;
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& c = static_cast<TOrvekComd&>(d);
        c.Edit1->setText("ignored %%A");
        Click(c.BitBtn2);
        return QDialog::Rejected;
    });
    forms->Orvekan->K2->trigger();
    EXPECT_TRUE(State().settings.mailSend.empty());
    EXPECT_EQ(State().settings.settingsDirty, 0);

    seam.dialogScripts.push_back([](QDialog& d) {
        auto& c = static_cast<TOrvekComd&>(d);
        c.Edit1->setText("mailer %%A");
        Click(c.HelpBtn);
        QApplication::setActiveWindow(&c);
        QTest::keyClick(c.Edit1, Qt::Key_F1);
        Click(c.BitBtn1);
        return QDialog::Rejected;
    });
    forms->Orvekan->K2->trigger();
    EXPECT_EQ(State().settings.mailSend, "mailer %%A");
    EXPECT_EQ(State().settings.settingsDirty, 1);
    EXPECT_EQ(seam.helpCalls, (std::vector{ScriptedUiSeam::HelpCall{HelpCommand::Context, 930},
                                           ScriptedUiSeam::HelpCall{HelpCommand::Context, 930}}));
    // The editor follows at its next activation.
    EXPECT_FALSE(Editor().SpeedButton11->isEnabled());
    Editor().FormActivate();
    EXPECT_TRUE(Editor().SpeedButton11->isEnabled());
    EXPECT_TRUE(Editor().K11->isEnabled());

    // A command stored earlier fills the dialog at the next start.
    mail.reset();
    CreateMail();
    EXPECT_EQ(mail->OrvekComd->Edit1->text().toStdString(), "mailer %%A");
    EXPECT_TRUE(Editor().SpeedButton11->isEnabled());
}

}  // namespace
}  // namespace orvekan::testing
