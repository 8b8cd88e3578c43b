// The mail encryption and decryption dialogs and the own-password check before the mail list.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>

#include "engine/container.h"
#include "engine/pipelines.h"
#include "mail/mail_job.h"
#include "mail/mail_text.h"
#include "mail/orvek_mail3.h"
#include "mail_test_support.h"
#include "screens/add_book.h"
#include "screens/orvek2.h"
#include "screens/orvek_view.h"
#include "screens/orvekan_main.h"
#include "screens/progress_dialog.h"

namespace orvekan::testing {
namespace {

// What a peer's program gets out of the cipher text: the plain file's bytes.
std::string PeerDecrypts(const std::string& cipherText, const std::string& folder) {
    // The cipher text is written as a mail text file and its header read without a password, which
    // yields the key. The container is then decrypted with the header's public password and that
    // key, and the plain file's bytes are returned for comparison.
    const std::string armour = folder + "peer.txt";
    const std::string plain = folder + "peer-plain.txt";
    EXPECT_TRUE(WriteMailTextFile(armour, cipherText, nullptr));
    ContainerHeader header;
    BaseKey key;
    // The armoured mail must be recognised as a text container; any other kind fails here before
    // decryption.
    EXPECT_EQ(ReadContainerHeader(armour, header, &key), kContainerText);
    // No file time is given to the plain file.
    const int32_t noTime = 0;
    EXPECT_EQ(
        DecryptContainer(PipelineContext{folder, {}}, {.kind = kKindArmoured,
                                                       .compressed = header.compressed,
                                                       .inputPath = armour,
                                                       .outputPath = plain,
                                                       .publicPassword = header.toPublicPassword,
                                                       .key = key,
                                                       .fileDateTime = noTime}),
        DecryptStatus::kOk);
    return ReadFile(plain);
}

TEST_F(MailTest, MailRoundTripsExactlyWithAndWithoutCompression) {
    CreateMail();
    // The compression box must be enabled, or the compressed cases would not really compress.
    ASSERT_TRUE(mail->OrvekMail1->CheckBox8->isEnabled());
    const struct {
        const char* name;
        std::string text;
        bool compress;
        // Empty for text CP932 holds. Otherwise it lists the characters it cannot hold, in their
        // order in the text, with no separator.
        std::string unholdable;  // named in the question before a UTF-8 mail (answered yes)
    } cases[] = {
        {"japanese", "佐藤様\n\n来週の会議は①番会議室～です。\nﾃｽﾄ\n", false, ""},
        {"japanese compressed", "佐藤様\n\n来週の会議は①番会議室～です。\nﾃｽﾄ\n", true, ""},
        {"beyond cp932", "絵文字 😺 と 한국어\n", false, "😺한국어"},
        {"beyond cp932 compressed", "no-break\xC2\xA0space\n😺", true, "\xC2\xA0😺"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record keeps one case's question and clipboard out of the next case's
        // checks.
        seam.ClearRecord();
        Encrypt(c.text, MailInput::Compressed(c.compress));
        // The question offers Yes and No with No as default, and its text starts with the
        // unholdable characters followed by CR LF. rfind at position 0 checks that prefix.
        if (!c.unholdable.empty()) {
            ASSERT_EQ(seam.messages.size(), 1u);
            EXPECT_EQ(seam.messages[0].buttons, PromptButtons::YesNo);
            EXPECT_TRUE(seam.messages[0].declineByDefault);
            EXPECT_EQ(seam.messages[0].text.rfind("本文に Shift-JIS (CP932) で表せない文字があります: " +
                                                      c.unholdable + "\r\n", 0),
                      0u)
                << seam.messages[0].text;
            // The answered question is removed so the next check sees only messages that came
            // after it.
            seam.messages.clear();
        }
        EXPECT_TRUE(seam.messages.empty());
        const std::string cipher = Text(Editor().RichEdit2);
        ASSERT_NE(cipher.find("-----BEGIN PRIVACY MESSAGE-----"), std::string::npos);
        // The cipher text is also put on the clipboard.
        EXPECT_EQ(seam.clipboard, cipher);
        EXPECT_TRUE(NoWorkFiles());
        // A peer gets CP932 with CR LF, or UTF-8 behind a mark when CP932 cannot hold the text.
        EXPECT_EQ(PeerDecrypts(cipher, dir.path()), EncodeMailText(c.text));

        // The plain pane is cleared before decryption, so the text compared afterwards is the
        // decrypted one.
        Editor().RichEdit1->clear();
        Decrypt(recipientPrivate);
        EXPECT_TRUE(seam.messages.empty());
        EXPECT_EQ(Text(Editor().RichEdit1), c.text);
        // The editor's own plain text agrees with the pane, emoji and no-break space included.
        EXPECT_EQ(Editor().PlainText(), c.text);
        EXPECT_TRUE(NoWorkFiles());
    }
}

// Going back (the default answer) encrypts nothing and puts the cursor on the first character
// to change.
TEST_F(MailTest, AMailCp932CannotHoldGoesBackToTheTextByDefault) {
    CreateMail();
    // No is the answer to the question, which is the declining default.
    seam.answers = {PromptAnswer::No};
    Encrypt("価格は 5€ です。€\n", MailInput{});
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_TRUE(Text(Editor().RichEdit2).empty());
    EXPECT_TRUE(NoWorkFiles());
    const QTextCursor cursor = Editor().RichEdit1->textCursor();
    // The first character CP932 cannot hold is selected. In "価格は 5€" it is preceded by five
    // characters (three kanji and kana, a space, the digit), so the selection starts at 5.
    EXPECT_EQ(cursor.selectedText().toStdString(), "€");
    EXPECT_EQ(cursor.selectionStart(), 5);
}

// The mail is encrypted off the window's thread: its progress dialog can stop it, which leaves
// no cipher text and no work file, and the plain text as it was.
TEST_F(MailTest, CancelDuringTheEncryptionLeavesNoCipherTextAndNoWorkFile) {
    CreateMail();
    // Over a mebibyte of lines keeps the compressed encryption running long enough for the timer's
    // callback to find it under way.
    std::string text;
    while (text.size() < 1024u * 1024) text += "行 " + std::to_string(text.size() * 7919 % 100003) + "\n";
    bool runningAfterClick = false;
    // A zero-delay timer fires once the event loop turns while Encrypt waits for the job. The Yes
    // is queued before Cancel is pressed so it answers the stop question.
    QTimer::singleShot(0, &Editor(), [&] {
        runningAfterClick = Editor().Running();
        seam.answers.push_back(PromptAnswer::Yes);
        Click(Editor().Job->Progress->CancelButton);
    });
    Encrypt(text, MailInput::Compressed(true));
    EXPECT_TRUE(runningAfterClick);
    // The only message is the stop question; a finished or failed run would have added another.
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text.rfind("処理を中止しますか？", 0), 0u);
    EXPECT_TRUE(Text(Editor().RichEdit2).empty());
    // After the stop the plain pane still holds the whole text.
    EXPECT_EQ(Text(Editor().RichEdit1), text);
    EXPECT_TRUE(NoWorkFiles());
    // The progress dialog is hidden once the run has ended.
    EXPECT_FALSE(Editor().Job->Progress->isVisible());
}

// Closing the launcher while a mail is encrypted asks, stops the run, waits for it, then ends
// the program; no work file holds the mail afterwards.
TEST_F(MailTest, ClosingTheLauncherDuringTheEncryptionStopsItFirst) {
    CreateMail();
    forms->Orvekan->show();
    bool ended = false;
    // `ended` turns true only when the launcher reports it has closed, which the test waits for.
    QObject::connect(forms->Orvekan.get(), &TOrvekan::LauncherClosed, [&] { ended = true; });
    std::string text;
    while (text.size() < 1024u * 1024) text += "行 " + std::to_string(text.size() * 7919 % 100003) + "\n";
    bool closedAtOnce = true;
    bool endedAtOnce = true;
    QTimer::singleShot(0, &Editor(), [&] {
        seam.answers.push_back(PromptAnswer::Yes);
        // close() is refused at first: it asks, stops the run and only later ends the program.
        // Both closedAtOnce and endedAtOnce are therefore expected false.
        closedAtOnce = forms->Orvekan->close();
        endedAtOnce = ended;
    });
    Encrypt(text, MailInput::Compressed(true));
    EXPECT_FALSE(closedAtOnce);
    EXPECT_FALSE(endedAtOnce);
    // The program ends only after the stopped run has finished, so the wait allows up to ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    ASSERT_FALSE(seam.messages.empty());
    // The first message is the question asked before stopping and ending.
    EXPECT_EQ(seam.messages[0].text, "処理を実行中です。処理を中止して終了しますか？");
    EXPECT_TRUE(Text(Editor().RichEdit2).empty());
    EXPECT_TRUE(NoWorkFiles());
}

// Each refused recipient password gives one error box and leaves neither work file.
TEST_F(MailTest, RefusedRecipientPasswordLeavesNoWorkFile) {
    CreateMail();
    const struct {
        std::string toPublic;
        std::string message;
    } cases[] = {
        {"", "パスワードの入力がありません！"},
        {"abcdefg", "パスワードは８桁を入力してください。"},
        // Eight bytes, but no private password derives them: nobody could read the mail.
        {"abcd efg", "公開パスワードは、半角の「0」～「z」の８文字です。"},
        {"ｱｲｳｴｵｶｷｸ", "公開パスワードは、半角の「0」～「z」の８文字です。"},
    };
    Editor().RichEdit1->setPlainText("本文");
    for (const auto& c : cases) {
        seam.ClearRecord();
        // `c` is captured by reference; the script is used up by the click in the same pass of the
        // loop, while `c` still exists.
        seam.dialogScripts.push_back([&c](QDialog& d) {
            auto& m = static_cast<TOrvekMail1&>(d);
            m.Edit4->setText(Q(c.toPublic));
            Click(m.BitBtn1);
            return QDialog::Rejected;
        });
        Click(Editor().SpeedButton4);
        // Exactly one box per case: the refusal comes before any work starts.
        EXPECT_EQ(seam.messages, std::vector{Box(c.message, kCaptionError, PromptIcon::Question)});
        EXPECT_TRUE(Text(Editor().RichEdit2).empty());
        // The public password is streamed so a failure shows which refusal left the file.
        EXPECT_FALSE(FileExists(PlainWorkFile())) << c.toPublic;
        EXPECT_FALSE(FileExists(CipherWorkFile()));
    }
}

// The empty plain pane is refused before the encryption dialog opens, so no modal dialog is
// recorded.
TEST_F(MailTest, EmptyPlainPaneIsNotEncrypted) {
    CreateMail();
    Click(Editor().SpeedButton4);
    EXPECT_EQ(seam.messages, std::vector{Box("平文テキストがありません。", kCaptionError,
                                             PromptIcon::Exclamation)});
    EXPECT_TRUE(seam.modalDialogs.empty());
}

TEST_F(MailTest, SigningFailuresStopTheEncryption) {
    CreateMail();
    // Five wrong signing passwords and a sixth press: the signing dialog closes itself.
    Editor().RichEdit1->setPlainText("本文");
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& m = static_cast<TOrvekMail1&>(d);
        // A valid public password derived from a private one, with CheckBox7 asking for a
        // signature, so the run reaches the signing dialog.
        m.Edit4->setText(Q(DerivePassword(0, "hidamari")));
        m.CheckBox7->setChecked(true);
        Click(m.BitBtn1);
        return QDialog::Rejected;
    });
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& s = static_cast<Torveksign&>(d);
        // The loop stops as soon as the signing dialog hides itself, and presses OK at most six
        // times.
        for (int i = 0; i < 6 && s.isVisible(); ++i) {
            s.Edit1->setText("wrongpw1");
            Click(s.BitBtn1);
        }
        return QDialog::Rejected;
    });
    Click(Editor().SpeedButton4);
    // back() is checked because the wrong-password messages come before this final one.
    EXPECT_EQ(seam.messages.back(),
              Box("署名が違うため、暗号化できません。", kCaptionError, PromptIcon::Question));
    EXPECT_TRUE(Text(Editor().RichEdit2).empty());
    EXPECT_TRUE(NoWorkFiles());

    // Signing cancelled: no unsigned mail is made in its place.
    seam.ClearRecord();
    // Only the first dialog is scripted; the signing dialog that follows ends cancelled, and the
    // run then makes nothing.
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& m = static_cast<TOrvekMail1&>(d);
        m.CheckBox7->setChecked(true);
        Click(m.BitBtn1);
        return QDialog::Rejected;
    });
    Click(Editor().SpeedButton4);
    // Both dialogs opened in order and no message was shown: cancelling is not an error.
    EXPECT_EQ(seam.modalDialogs, (std::vector<std::string>{"OrvekMail1", "orveksign"}));
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(Text(Editor().RichEdit2).empty());
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(MailTest, SignedMailNamesItsSignerWhenTheAddressBookKnowsIt) {
    // The run is repeated with a book that knows the signer and with one that holds only another
    // entry.
    for (bool known : {true, false}) {
        SCOPED_TRACE(known);
        // The mail screen is dropped so the new one is built after the address book has been
        // written.
        mail.reset();
        WriteAddressBook(known ? "鈴木 一郎," + signerPublic + ",,ichiro@example.jp,\r\n"
                               : "別人,Zz9zZz9z,,x@example.jp,\r\n");
        CreateMail();
        Encrypt("署名付きの本文\n", MailInput::Signed());
        ASSERT_FALSE(Text(Editor().RichEdit2).empty());
        Editor().RichEdit1->clear();
        seam.ClearRecord();
        // The script is called before and after OK. Only the before call is checked here: the
        // signer's public password fills Edit1, which is not editable, and the name comes from the
        // book or stays empty.
        Decrypt(recipientPrivate, [&](TOrvekMail2& m, bool afterOk) {
            if (afterOk) return;
            EXPECT_EQ(m.Edit1->text().toStdString(), signerPublic);
            EXPECT_EQ(m.Edit2->text().toStdString(), known ? "鈴木 一郎" : "");
            EXPECT_FALSE(m.Edit1->isEnabled());
        });
        // Decrypting a signed mail shows exactly one confirmation asking to check the signer.
        EXPECT_EQ(seam.messages, std::vector{Box("署名付き文書です。署名者を確認してください。",
                                                 kCaptionConfirm, PromptIcon::Question)});
        EXPECT_EQ(Text(Editor().RichEdit1), "署名付きの本文\n");
    }
}

TEST_F(MailTest, FiveWrongPasswordsInARowClearTheSignerAndACorrectOneResetsTheCount) {
    CreateMail();
    Encrypt("本文\n", MailInput::Signed());
    const std::string cipher = Text(Editor().RichEdit2);
    // After each wrong OK the password field is emptied. The signer field is emptied only on the
    // fifth wrong password in a row, and the cipher pane is left as it was.
    auto wrong = [&](bool expectCleared) {
        Decrypt("wrongpw1", [&](TOrvekMail2& m, bool afterOk) {
            if (!afterOk) return;
            EXPECT_TRUE(m.Edit3->text().isEmpty());
            EXPECT_EQ(m.Edit1->text().isEmpty(), expectCleared);
            EXPECT_EQ(m.Edit2->text().isEmpty(), true);  // nobody in the book knows the signer
        });
        EXPECT_EQ(seam.messages.back(),
                  Box("パスワードが違います。", kCaptionError, PromptIcon::Question));
        EXPECT_TRUE(NoWorkFiles());
        EXPECT_EQ(Text(Editor().RichEdit2), cipher);
    };
    for (int i = 1; i <= 4; ++i) wrong(false);
    // The first four leave the signer, so this fifth call is the one that clears it.
    wrong(true);   // the fifth
    wrong(false);  // counting starts again
    Decrypt(recipientPrivate);
    EXPECT_EQ(Text(Editor().RichEdit1), "本文\n");
    for (int i = 1; i <= 4; ++i) wrong(false);  // two before the correct one do not count
    // After the clear the count restarts at one with the call before the correct password. The
    // correct one resets it, so these four plus this call make five in a row again.
    wrong(true);
}

TEST_F(MailTest, DecryptionRefusals) {
    CreateMail();
    // A container made from a file that was not a ".txt" is no mail.
    WriteFile(dir / "note.dat", "data\r\n");
    // A container built from a ".dat" file, written as text, must be refused as a mail even though
    // it is a well-formed container.
    ASSERT_EQ(EncryptFile(PipelineContext{ProgramDir(), {}}, {.inputPath = dir / "note.dat",
                                                              .textPath = dir / "note.txt",
                                                              .title = "t",
                                                              .fromName = "f",
                                                              .toName = "to",
                                                              .toPublicPassword = recipientPublic}),
              EncryptStatus::kOk);
    const struct {
        const char* name;
        std::string cipherText;
    } cases[] = {
        {"from a .dat file", *ReadMailTextFile(dir / "note.txt", nullptr)},
        {"not a container", "-----BEGIN PRIVACY MESSAGE-----\nxyz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.ClearRecord();
        Editor().RichEdit1->setPlainText("残る平文");
        // Each cipher text is refused before any dialog opens; the cipher pane is emptied and the
        // plain pane kept.
        Editor().RichEdit2->setPlainText(Q(c.cipherText));
        Click(Editor().SpeedButton8);
        EXPECT_EQ(seam.messages, std::vector{Box("暗号テキストではありません。", kCaptionError,
                                                 PromptIcon::Question)});
        EXPECT_TRUE(seam.modalDialogs.empty());
        EXPECT_TRUE(Text(Editor().RichEdit2).empty());
        EXPECT_EQ(Text(Editor().RichEdit1), "残る平文");
        EXPECT_TRUE(NoWorkFiles());
    }
    seam.ClearRecord();
    // With the cipher pane now empty, the refusal is a different message with another icon.
    Click(Editor().SpeedButton8);
    EXPECT_EQ(seam.messages, std::vector{Box("暗号テキストがありません。", kCaptionError,
                                             PromptIcon::Exclamation)});

    // A short private password is refused before any file is written.
    Encrypt("本文\n", MailInput{});
    seam.ClearRecord();
    // An eight-digit rule applies: a five-letter password gets the length message and no work
    // file.
    Decrypt("short");
    EXPECT_EQ(seam.messages, std::vector{Box("パスワードは８桁を入力してください。", kCaptionError,
                                             PromptIcon::Question)});
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(MailTest, EncryptionDialogStartsFromTheSettingsAndTakesAddressBookPicks) {
    // These settings fill the encryption dialog: CheckBox7 starts checked, and the sender,
    // recipient and recipient public password are set.
    State().settings.check9 = "True";
    State().settings.check1 = "True";
    State().settings.senderName = "山田 太郎";
    State().settings.check2 = "True";
    State().settings.recipientName = "佐藤 花子";
    State().settings.recipientPublicPassword = "Ab3dEf9h";
    // With no archiver the compression box is both disabled and unchecked.
    State().startup.archiverAvailable = 0;
    CreateMail();
    TOrvekMail1& m = *mail->OrvekMail1;
    EXPECT_TRUE(m.CheckBox7->isChecked());
    EXPECT_EQ(m.Edit2->text().toStdString(), "山田 太郎");
    EXPECT_EQ(m.Edit3->text().toStdString(), "佐藤 花子");
    EXPECT_EQ(m.Edit4->text().toStdString(), "Ab3dEf9h");
    EXPECT_FALSE(m.CheckBox8->isEnabled());
    EXPECT_FALSE(m.CheckBox8->isChecked());

    Editor().RichEdit1->setPlainText("本文");
    // Button1 opens the address book and counts the pick. The picked name and password are set as
    // the book would set them, and FormActivate copies them into Edit3 and Edit4.
    seam.dialogScripts.push_back([](QDialog& d) {
        auto& dialog = static_cast<TOrvekMail1&>(d);
        Click(dialog.Button1);
        EXPECT_EQ(State().addressBook.addressBookPicks, 1);
        State().addressBook.pickedName = "ﾃｽﾄ ﾕｰｻﾞｰ";
        State().addressBook.pickedPublicPassword = "Mn5pQr2s";
        dialog.FormActivate();
        EXPECT_EQ(dialog.Edit3->text().toStdString(), "ﾃｽﾄ ﾕｰｻﾞｰ");
        EXPECT_EQ(dialog.Edit4->text().toStdString(), "Mn5pQr2s");
        return QDialog::Rejected;
    });
    Click(Editor().SpeedButton4);
    // The address book stays open after the encryption dialog is rejected, and nothing was
    // encrypted.
    EXPECT_TRUE(forms->AddBook->isVisible());
    EXPECT_TRUE(NoWorkFiles());
}

class MailListTest : public MailTest {
protected:
    // Presses "暗号ﾒｰﾙ一覧" and runs `script` on the password dialog.
    void OpenMailList(std::function<void(TOrvekMail3&)> script) {
        // The script is wrapped so the password dialog always ends rejected after it has run.
        seam.dialogScripts.push_back([script](QDialog& d) {
            script(static_cast<TOrvekMail3&>(d));
            return QDialog::Rejected;
        });
        Click(Editor().SpeedButton12);
    }
};

TEST_F(MailListTest, SixthOkClosesAsCancelledWhateverWasTyped) {
    CreateMail();
    OpenMailList([&](TOrvekMail3& m) {
        for (int i = 0; i < 5; ++i) {
            m.Edit1->setText("wrongpw1");
            Click(m.BitBtn1);
            // Each of the first five wrong OKs keeps the dialog open.
            EXPECT_TRUE(m.isVisible());
        }
        m.Edit1->setText(Q(signerPrivate));
        // The sixth OK closes the dialog as cancelled even though the private password is now the
        // right one.
        Click(m.BitBtn1);
        EXPECT_FALSE(m.isVisible());
    });
    // Five wrong-password messages plus the limit message make six.
    EXPECT_EQ(seam.messages.size(), 6u);
    EXPECT_EQ(seam.messages.back(),
              Box("署名パスワードの入力は５回までです。", kCaptionError, PromptIcon::Question));
    EXPECT_TRUE(mail->OrvekMail3->Edit1->text().isEmpty());
    // A cancelled dialog sets no pick mode and confirms no password.
    EXPECT_EQ(State().viewer.viewerPickMode, 0);
    EXPECT_TRUE(mail->state.confirmedOwnPublicPassword.empty());
}

TEST_F(MailListTest, ConfirmedPasswordOpensTheListAndAnEditedOneIsRemembered) {
    // With check1 false the dialog's CheckBox1 starts unchecked.
    State().settings.check1 = "False";
    CreateMail();
    const std::string otherPrivate = "sazanka1";
    const std::string otherPublic = DerivePassword(0, otherPrivate);
    OpenMailList([&](TOrvekMail3& m) {
        EXPECT_FALSE(m.CheckBox1->isChecked());
        m.Edit1->clear();
        // The first OK with an empty private password gives the one message checked below.
        Click(m.BitBtn1);
        m.Edit1->setText(Q(otherPrivate));
        // The public password is typed rather than set, so the dialog treats it as edited. It is
        // then stored in the settings, which are marked dirty.
        TypeInto(m.Edit2, Q(otherPublic));
        Click(m.BitBtn1);
    });
    EXPECT_EQ(seam.messages, std::vector{Box("非公開パスワードの入力がありません！", kCaptionError,
                                             PromptIcon::Question)});
    EXPECT_EQ(mail->state.confirmedOwnPublicPassword, otherPublic);
    EXPECT_EQ(State().settings.signPublicPassword, otherPublic);
    EXPECT_EQ(State().settings.settingsDirty, 1);
    // A confirmed password opens the viewer in pick mode, filtered to mails for that public
    // password.
    EXPECT_EQ(State().viewer.viewerPickMode, 1);
    EXPECT_EQ(State().viewer.viewerRecipientFilter, otherPublic);
}

TEST_F(MailListTest, MailPickedInTheListIsDecryptedByTheEditor) {
    CreateMail();
    Encrypt("一覧から選んだメール\n", MailInput{});
    const std::string inbox = dir / "inbox";
    QDir().mkpath(Q(inbox));
    ASSERT_TRUE(WriteMailTextFile(inbox + "/m1.txt", Editor().CipherText(), nullptr));
    MailInput other = MailInput::Titled("other");
    // m0 is sealed for another public password, so only m1 shows in the list.
    other.toPublic = DerivePassword(0, "sazanka1");  // somebody else's mail is not listed
    Encrypt("他人宛て\n", other);
    ASSERT_TRUE(WriteMailTextFile(inbox + "/m0.txt", Editor().CipherText(), nullptr));
    Editor().RichEdit1->clear();
    Editor().RichEdit2->clear();
    seam.ClearRecord();

    OpenMailList([&](TOrvekMail3& m) {
        m.Edit1->setText(Q(recipientPrivate));
        m.Edit2->setText(Q(recipientPublic));
        Click(m.BitBtn1);
    });
    TOrvekView& viewer = *forms->OrvekView;
    ASSERT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.FilterComboBox1->currentText().toStdString(), "暗号化ﾌｧｲﾙ２ (*.txt)");
    EXPECT_EQ(State().viewer.viewerPickMode, 1);
    EXPECT_EQ(State().viewer.viewerRecipientFilter, recipientPublic);
    viewer.SetDirectory(inbox);
    ListAndSelect(viewer, "m1.txt");
    viewer.StringGrid1DblClick();
    // The pick starts a decryption job; WaitForMail lets it finish before the editor is checked.
    WaitForMail();

    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(Text(Editor().RichEdit1), "一覧から選んだメール\n");
    EXPECT_TRUE(seam.messages.empty());
    // The pick goes straight to the editor, and no startup file is left set.
    EXPECT_TRUE(State().startup.startupFile.empty());
    EXPECT_TRUE(NoWorkFiles());

    // The mail list opened again and closed without a pick; then the decryption screen opens
    // the viewer: its pick goes to the decryption screen, not to the mail editor.
    OpenMailList([&](TOrvekMail3& m) {
        m.Edit1->setText(Q(recipientPrivate));
        m.Edit2->setText(Q(recipientPublic));
        Click(m.BitBtn1);
    });
    ASSERT_TRUE(viewer.isVisible());
    viewer.close();
    Editor().RichEdit2->setPlainText("kept");
    // The decryption screen's button opens the same viewer; a pick made there fills its file field
    // instead.
    forms->Orvek2->show();
    Click(forms->Orvek2->SpeedButton5);
    viewer.FilterComboBox1->setCurrentIndex(1);  // 暗号化ﾌｧｲﾙ２ (*.txt)
    viewer.FilterComboBox1Change();
    viewer.SetDirectory(inbox);
    ListAndSelect(viewer, "m1.txt");
    viewer.StringGrid1DblClick();
    EXPECT_EQ(forms->Orvek2->Edit1->text().toStdString(), inbox + "/m1.txt");
    // The mail editor's cipher pane keeps its text, so the pick did not reach it.
    EXPECT_EQ(Text(Editor().RichEdit2), "kept");
    EXPECT_TRUE(State().startup.startupFile.empty());
}

}  // namespace
}  // namespace orvekan::testing
