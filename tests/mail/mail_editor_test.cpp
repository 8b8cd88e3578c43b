// The mail editor: its panes and their layout, loading and saving, the font, copy and paste,
// and the decryption of a mail picked in the mail list.
#include <QScreen>
#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QStatusBar>

#include "engine/container.h"
#include "engine/pipelines.h"
#include "mail/mail_text.h"
#include "mail/orvek_mail4.h"
#include "mail_test_support.h"
#include "screens/orvekan_main.h"

namespace orvekan::testing {
namespace {

// Sends a single mouse-move event at height 200 straight to the window, with the given buttons
// already held and the given modifiers. No press or release is sent, so the split has to react to
// moves alone.
void Drag(QWidget* window, int x, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), window->mapToGlobal(QPointF(x, 200)),
                     Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(window, &move);
}

// The default width is 625, split into a 373-wide left pane and a 248-wide right pane. The right
// pane therefore starts at 625 - 248 = 377, and both panes sit below the 33-pixel band that Panel5
// occupies.
TEST_F(MailTest, PaneLayoutFromTheSettingsResizingAndTheSplit) {
    CreateMail();
    TOrvekMail& e = Editor();
    EXPECT_EQ(e.windowTitle().toStdString(), "暗号メール");
    EXPECT_EQ(e.width(), 625);
    EXPECT_EQ(e.Panel1->geometry(), QRect(0, 33, 373, e.Panel1->height()));
    EXPECT_EQ(e.Panel3->x(), 625 - 248);
    EXPECT_EQ(e.Panel3->width(), 248);
    EXPECT_EQ(e.Panel5->height(), 33);
    EXPECT_EQ(e.RichEdit1->y(), 33);
    // Panel1 must fill the height exactly, from the band down to the top of the status bar.
    EXPECT_EQ(e.Panel1->y() + e.Panel1->height(), e.StatusBar1->y());

    // Widening the window by 200 keeps the right pane at 248, so the left pane grows from 373 to
    // 573. QRect::right() is x + width - 1, which puts the right edge at 824 for a width of 825.
    e.resize(825, e.height());
    EXPECT_EQ(e.Panes(), (PaneWidths{825, 573, 248}));
    EXPECT_EQ(e.Panel3->geometry().right(), 824);

    // Only the left button, without modifiers, strictly inside the window moves the split.
    const struct {
        int x;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    } ignored[] = {
        {0, Qt::LeftButton, Qt::NoModifier},
        {825, Qt::LeftButton, Qt::NoModifier},
        {300, Qt::RightButton, Qt::NoModifier},
        {300, Qt::LeftButton | Qt::RightButton, Qt::NoModifier},
        {300, Qt::LeftButton, Qt::ShiftModifier},
        {300, Qt::NoButton, Qt::NoModifier},
    };
    // x = 0 and x = 825 are the window's own edges, not strictly inside it. Every other entry has
    // the wrong buttons or a modifier, so the panes must stay 825/573/248 after each move.
    for (const auto& m : ignored) {
        Drag(&e, m.x, m.buttons, m.modifiers);
        EXPECT_EQ(e.Panes(), (PaneWidths{825, 573, 248})) << m.x;
    }
    // A drag to x = 300 gives the left pane 298 and starts the right pane at 302. That leaves a
    // 4-pixel gap, and the right pane gets 825 - 302 = 523.
    Drag(&e, 300, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.Panes(), (PaneWidths{825, 298, 523}));
    EXPECT_EQ(e.Panel1->width(), 298);
    EXPECT_EQ(e.Panel3->x(), 302);

    // Closing records the geometry; the next start takes it.
    State().settings.settingsDirty = 0;
    // Closing stores the width and split position as strings, e.g. "825" and "298", and marks the
    // settings dirty.
    e.close();
    EXPECT_EQ(State().settings.mailSize, "825");
    EXPECT_EQ(State().settings.mailPosi, "298");
    EXPECT_EQ(State().settings.settingsDirty, 1);
    // The editor is rebuilt from the same State, so the stored 825/298 must come back as the pane
    // widths.
    mail.reset();
    CreateMail();
    EXPECT_EQ(Editor().Panes(), (PaneWidths{825, 298, 523}));
    EXPECT_EQ(Editor().width(), 825);
}

TEST_F(MailTest, LauncherOpensTheEditorAndItsCloseRecordsTheGeometryBeforeSaving) {
    CreateMail();
    Editor().hide();
    // BitBtn6 on the main form shows the hidden editor again.
    Click(forms->Orvekan->BitBtn6);
    EXPECT_TRUE(Editor().isVisible());
    // Opened in the middle of the screen.
    const QPoint middle = Editor().screen()->availableGeometry().center();
    // A tolerance of 2 pixels in Manhattan length allows for rounding when centring an odd-sized
    // frame.
    EXPECT_LE((Editor().frameGeometry().center() - middle).manhattanLength(), 2)
        << Editor().frameGeometry().center().x() << "," << Editor().frameGeometry().center().y();
    // Closing the main window also closes the editor, and the untouched default geometry, 625 and
    // 373, ends up in the settings file.
    forms->Orvekan->close();
    EXPECT_FALSE(Editor().isVisible());
    const std::string settings = ReadFile(State().startup.settingsPath);
    EXPECT_NE(settings.find("MailSize=625"), std::string::npos) << settings;
    EXPECT_NE(settings.find("MailPosi=373"), std::string::npos);
}

TEST_F(MailTest, F1AsksForTheEditorsTopic) {
    CreateMail();
    Editor().show();
    Editor().activateWindow();
    QApplication::setActiveWindow(&Editor());
    // F1 pressed in the plain pane must reach the help seam as a context request for topic 190.
    QTest::keyClick(Editor().RichEdit1, Qt::Key_F1);
    EXPECT_EQ(seam.helpCalls, (std::vector{ScriptedUiSeam::HelpCall{HelpCommand::Context, 190}}));
}

TEST_F(MailTest, LoadingOnePaneClearsTheOther) {
    CreateMail();
    TOrvekMail& e = Editor();
    // The plain file is CP932 with CRLF line ends, and the pane must show it as LF-separated text.
    WriteFile(dir / "letter.txt", *Utf8ToCp932("拝啓\r\n敬具\r\n"));
    ASSERT_EQ(EncryptFile(PipelineContext{ProgramDir(), {}}, {.inputPath = dir / "letter.txt",
                                                              .textPath = dir / "letter-cry.txt",
                                                              .title = "t",
                                                              .fromName = "f",
                                                              .toName = "to",
                                                              .toPublicPassword = recipientPublic}),
              EncryptStatus::kOk);
    std::string cipherText = *ReadMailTextFile(dir / "letter-cry.txt", nullptr);
    // The pane leaves out the armour file's end-of-file mark.
    ASSERT_EQ(cipherText.back(), '\x1A');
    // The trailing 0x1A is dropped so that the string equals what the cipher pane shows after
    // loading.
    cipherText.pop_back();

    e.RichEdit2->setPlainText("古い暗号文");
    // Each entry in seam.fileNames answers the next open dialog; SpeedButton1 loads the plain pane
    // and SpeedButton5 the cipher pane.
    seam.fileNames.push_back(dir / "letter.txt");
    Click(e.SpeedButton1);
    EXPECT_EQ(Text(e.RichEdit1), "拝啓\n敬具\n");
    EXPECT_TRUE(Text(e.RichEdit2).empty());
    EXPECT_EQ(seam.fileRequests.back().filter, TOrvekMail::kPlainFilter);
    // With no mail directory set by this test, the open dialog is expected to start at "/".
    EXPECT_EQ(seam.fileRequests.back().directory, "/");

    seam.fileNames.push_back(dir / "letter-cry.txt");
    Click(e.SpeedButton5);
    EXPECT_EQ(Text(e.RichEdit2), cipherText);
    EXPECT_TRUE(Text(e.RichEdit1).empty());
    EXPECT_EQ(seam.fileRequests.back().filter, TOrvekMail::kCipherFilter);

    // A file that is no cipher text: the cipher pane is cleared and the file named.
    e.RichEdit1->setPlainText("残る");
    seam.fileNames.push_back(dir / "letter.txt");
    // Loading a plain file as cipher text fails. The cipher pane is emptied, the plain pane keeps
    // its text, and an error box names the path.
    Click(e.SpeedButton5);
    EXPECT_TRUE(Text(e.RichEdit2).empty());
    EXPECT_EQ(Text(e.RichEdit1), "残る");
    EXPECT_EQ(seam.messages, std::vector{Box("暗号化テキストファイルではありません。\r\n'" +
                                                 dir / "letter.txt" + "'",
                                             kCaptionError, PromptIcon::Exclamation)});

    // A cancelled dialog leaves both panes.
    Click(e.SpeedButton1);
    // With fileNames empty the dialog counts as cancelled, so both panes keep their text and no
    // work files are left.
    EXPECT_EQ(Text(e.RichEdit1), "残る");
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(MailTest, SavingPanes) {
    State().settings.mailDir = dir / "mail/";
    CreateMail();
    TOrvekMail& e = Editor();
    // Empty panes are not saved: no dialog is shown.
    Click(e.SpeedButton2);
    Click(e.SpeedButton6);
    EXPECT_TRUE(seam.fileRequests.empty());

    e.RichEdit1->setPlainText("日本語\n😺\n");
    seam.fileNames.push_back(dir / "out.txt");
    // The save dialog starts in settings.mailDir, and the bytes written must equal EncodeMailText
    // of the pane text, including the emoji.
    Click(e.SpeedButton2);
    EXPECT_EQ(seam.fileRequests.back().directory, dir / "mail/");
    EXPECT_EQ(ReadFile(dir / "out.txt"), EncodeMailText("日本語\n😺\n"));

    e.RichEdit2->setPlainText("cipher");
    // The directory "missing" does not exist, so the write fails. rfind(..., 0) == 0 only checks
    // that the message begins with the text and the path.
    seam.fileNames.push_back(dir / "missing/out.txt");
    Click(e.SpeedButton6);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text.rfind(
                  "ファイルに書き込めません。\r\n'" + dir / "missing/out.txt" + "'", 0),
              0u);
}

TEST_F(MailTest, FontFromTheSettingsAndTheFontDialog) {
    State().settings.fontName = "IPAGothic";
    State().settings.fontSize = "12";
    CreateMail();
    EXPECT_EQ(Editor().RichEdit1->font().family().toStdString(), "IPAGothic");
    EXPECT_EQ(Editor().RichEdit2->font().pointSize(), 12);

    // The scripted font dialog returns the family IPAMincho, 14 points and bold set.
    seam.fonts.push_back(FontChoice{"IPAMincho", 14, true, false});
    Click(Editor().SpeedButton10);
    // The chosen font must apply to both panes, and it is then stored in the settings as strings
    // with the dirty flag set.
    for (QPlainTextEdit* pane : {Editor().RichEdit1, Editor().RichEdit2}) {
        EXPECT_EQ(pane->font().family().toStdString(), "IPAMincho");
        EXPECT_EQ(pane->font().pointSize(), 14);
        EXPECT_TRUE(pane->font().bold());
    }
    EXPECT_EQ(State().settings.fontName, "IPAMincho");
    EXPECT_EQ(State().settings.fontSize, "14");
    EXPECT_EQ(State().settings.settingsDirty, 1);

    // Nothing usable in the settings: the defaults.
    mail.reset();
    // With an empty family name and a size of "big" that cannot be parsed, the editor falls back
    // to its default family at 10 points.
    State().settings.fontName.clear();
    State().settings.fontSize = "big";
    CreateMail();
    EXPECT_EQ(Editor().RichEdit1->font().family().toStdString(), "ＭＳ ゴシック");
    EXPECT_EQ(Editor().RichEdit1->font().pointSize(), 10);
}

TEST_F(MailTest, CopyAndPasteGoThroughTheClipboardAndTheCipherPaneHoldsOnlyThePaste) {
    CreateMail();
    TOrvekMail& e = Editor();
    // Copying from an empty pane gives one error box for each pane, in the order the copies ran.
    e.CopyPlainClick();
    e.CopyCipherClick();
    EXPECT_EQ(
        seam.messages,
        (std::vector{Box("テキストがありません。", kCaptionError, PromptIcon::Exclamation),
                     Box("暗号テキストがありません。", kCaptionError, PromptIcon::Exclamation)}));

    e.RichEdit1->setPlainText("一行目\n二行目");
    e.RichEdit1->setFocus();
    e.RichEdit1->selectAll();
    // Ctrl+C in the plain pane goes through the seam's clipboard rather than the system one.
    QTest::keyClick(e.RichEdit1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(seam.clipboard, "一行目\n二行目");

    seam.clipboard = "貼る";
    QTextCursor at = e.RichEdit1->textCursor();
    // Positions count characters, so 3 places the cursor after the first line's three characters
    // and before the newline.
    at.setPosition(3);
    e.RichEdit1->setTextCursor(at);
    e.PastePlainClick();
    EXPECT_EQ(Text(e.RichEdit1), "一行目貼る\n二行目");

    e.RichEdit2->setPlainText("前の暗号文");
    seam.clipboard = "-----BEGIN PRIVACY MESSAGE-----";
    // Ctrl+V in the cipher pane replaces its whole content instead of inserting at the cursor.
    QTest::keyClick(e.RichEdit2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(e.RichEdit2), "-----BEGIN PRIVACY MESSAGE-----");
}

TEST_F(MailTest, MailPickedInTheListIsDecryptedAtTheNextActivation) {
    // The loop runs once with the signer's public key in the address book and once with an empty
    // book.
    for (bool signerKnown : {true, false}) {
        SCOPED_TRACE(signerKnown);
        mail.reset();
        // Each address book row holds a name, a public key, an empty field and a mail address, and
        // ends with CRLF.
        WriteAddressBook(signerKnown ? "鈴木 一郎," + signerPublic + ",,i@example.jp,\r\n" : "");
        CreateMail();
        Encrypt("届いたメール\n😺\n", MailInput::Signed(true));
        ASSERT_TRUE(WriteMailTextFile(dir / "picked.txt", Editor().CipherText(), nullptr));
        Editor().RichEdit1->clear();
        Editor().RichEdit2->clear();
        // Setting the failure count to 3 lets the test check that a successful decryption resets
        // it to 0.
        mail->state.mailPasswordFailures = 3;
        seam.ClearRecord();

        // The picked file is passed in through startupFile, and FormActivate reads it.
        State().startup.startupFile = dir / "picked.txt";
        std::string shownName;
        // The OrvekMail4 dialog must show the signer's public key in Edit1. Edit2 shows the
        // address book name, or an empty string when the key is unknown.
        seam.dialogScripts.push_back([&](QDialog& d) {
            auto& m = static_cast<TOrvekMail4&>(d);
            EXPECT_EQ(m.Edit1->text().toStdString(), signerPublic);
            shownName = m.Edit2->text().toStdString();
            return QDialog::Accepted;
        });
        Editor().FormActivate();
        // FormActivate only starts the decryption; WaitForMail blocks until it finishes.
        WaitForMail();
        EXPECT_EQ(seam.modalDialogs, std::vector<std::string>{"OrvekMail4"});
        EXPECT_EQ(shownName, signerKnown ? "鈴木 一郎" : "");
        EXPECT_TRUE(seam.messages.empty());
        EXPECT_EQ(Text(Editor().RichEdit1), "届いたメール\n😺\n");
        // startupFile is cleared, so a later activation does not decrypt the same file again.
        EXPECT_TRUE(State().startup.startupFile.empty());
        EXPECT_EQ(mail->state.mailPasswordFailures, 0);
        EXPECT_TRUE(NoWorkFiles());
    }

    // A picked file that is no cipher text.
    WriteFile(dir / "plain.txt", "hello\r\n");
    seam.ClearRecord();
    State().startup.startupFile = dir / "plain.txt";
    // A picked file that is not cipher text fails during FormActivate itself, so the box is
    // checked without waiting; it uses the Question icon.
    Editor().FormActivate();
    EXPECT_EQ(seam.messages, std::vector{Box("暗号テキストではありません。", kCaptionError,
                                             PromptIcon::Question)});
    EXPECT_TRUE(Text(Editor().RichEdit2).empty());
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(MailTest, TamperedMailIsReportedAndNotShown) {
    CreateMail();
    std::string text;
    // Sixty identical lines make the container long enough to hold an 11th data line.
    for (int i = 0; i < 60; ++i) text += "本文です。\n";
    Encrypt(text, MailInput{});
    // Change one character in the middle of the 11th data line: bytes 450 to 494 of a container
    // whose header ends at 256 and whose 720-byte mail runs to 976, so only the mail's bytes
    // change (a character in the header would make the text no container at all).
    std::string cipher = Editor().CipherText();
    // Counting starts at the line after the one holding "Method", and ten more line breaks are
    // skipped from there.
    size_t line = cipher.find('\n', cipher.find("Method")) + 1;
    for (int i = 0; i < 10; ++i) line = cipher.find('\n', line) + 1;
    const size_t changed = line + 30;
    // The byte is swapped between 'A' and 'B', so it always differs from the original.
    cipher[changed] = cipher[changed] == 'A' ? 'B' : 'A';
    Editor().RichEdit2->setPlainText(Q(cipher));
    Editor().RichEdit1->clear();
    seam.ClearRecord();
    // Decrypting with the recipient's private key must end in the tamper warning, with an empty
    // plain pane and no work files left.
    Decrypt(recipientPrivate);
    EXPECT_EQ(seam.messages, std::vector<PromptMessage>{Box("暗号化ファイルが改ざんされている可能性があります。",
                                                            kCaptionWarning, PromptIcon::Exclamation)});
    EXPECT_TRUE(Text(Editor().RichEdit1).empty());
    EXPECT_TRUE(NoWorkFiles());
}

}  // namespace
}  // namespace orvekan::testing
