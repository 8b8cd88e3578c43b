// Renders every window of the program to PNG files, offscreen and the same on every run: a
// private data folder with sample entries, the Fusion style, fixed fonts, no cursor blink.
// Usage: orvekan-render-windows <output folder>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPainter>
#include <QListWidget>
#include <QTableWidget>
#include <QCheckBox>
#include <QComboBox>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/cp932.h"
#include "engine/pipelines.h"
#include "mail/mail_forms.h"
#include "mail/mail_text.h"
#include "mail/orvek_comd.h"
#include "mail/orvek_mail.h"
#include "mail/orvek_mail1.h"
#include "mail/orvek_mail2.h"
#include "mail/orvek_mail3.h"
#include "mail/orvek_mail4.h"
#include "mail/orvek_mail5.h"
#include "engine/age_keys.h"
#include "mail/age_mail_choice.h"
#include "screens/about_box.h"
#include "screens/age_encryption_panel.h"
#include "screens/age_identity_dialog.h"
#include "screens/age_new_passphrase_dialog.h"
#include "screens/add_book.h"
#include "screens/forms.h"
#include "screens/help_window.h"
#include "screens/file_picking_panel.h"
#include "screens/orvek1.h"
#include "screens/orvek12.h"
#include "engine/password.h"
#include "screens/orvek2.h"
#include "screens/orvek22.h"
#include "screens/orvek_shu.h"
#include "screens/orvek_dir.h"
#include "screens/orvek_pass.h"
#include "screens/orvek_setd.h"
#include "screens/orvek_sign.h"
#include "screens/orvek_view.h"
#include "screens/progress_dialog.h"
#include "screens/orvekan_main.h"
#include "screens/qt_ui_seam.h"
#include "screens/widget_support.h"
#include "store/age_identity_store.h"
#include "store/age_recipient_book.h"
#include "store/own_password_store.h"
#include "store/program_paths.h"
#include "store/program_state.h"
#include "store/settings_file.h"
#include "store/startup.h"
#include "support/scripted_ui_seam.h"

namespace {

using namespace orvekan;

// The output folder, set once in main from the only argument; Save and SaveMenu build every PNG
// path from it, so it must be set before either of them runs.
QString g_out;

// The window's content under a plain title bar that shows its caption.
void Save(QWidget* w, const QString& name) {
    // Showing the window and handling pending events first lets it lay out and polish, so the grab
    // below captures the sized window and not an unshown one.
    w->show();
    QApplication::processEvents();
    const QPixmap content = w->grab();
    // The frame is one pixel wide at the left, right and bottom, with a 24-pixel bar on top: a
    // 300×200 grab becomes a 302×225 image, and the content is drawn at (1, 24).
    const int bar = 24;
    QImage image(content.width() + 2, content.height() + bar + 1, QImage::Format_RGB32);
    // Filling the whole image paints the border and the bar in one colour; the content pixmap then
    // covers everything but that frame.
    image.fill(QColor(0, 0, 128));
    QPainter p(&image);
    p.drawPixmap(1, bar, content);
    p.setPen(Qt::white);
    QFont f = QApplication::font();
    f.setBold(true);
    p.setFont(f);
    // The caption is inset 6 pixels on each side and centred vertically in the bar; a title wider
    // than that rectangle is clipped.
    p.drawText(QRect(6, 0, image.width() - 12, bar), Qt::AlignVCenter | Qt::AlignLeft,
               w->windowTitle());
    p.end();
    const QString path = g_out + "/" + name + ".png";
    // A failed write is reported on stderr, but the path is still printed and rendering goes on,
    // so one unwritable picture does not stop the run.
    if (!image.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::printf("%s\n", qPrintable(path));
}

// Menus are grabbed without the title bar, popped up at the origin, and hidden again afterwards so
// the next window or menu is not drawn under them.
void SaveMenu(QMenu* menu, const QString& name) {
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QPixmap content = menu->grab();
    content.save(g_out + "/" + name + ".png");
    std::printf("%s\n", qPrintable(g_out + "/" + name + ".png"));
    menu->hide();
}

// Returns false when the text has no CP932 form, when the file cannot be opened, or when fewer
// bytes are written than the conversion produced.
bool WriteCp932(const QString& path, const std::string& utf8) {
    auto bytes = Utf8ToCp932(utf8);
    QFile f(path);
    // The conversion is checked first, so a text without a CP932 form never opens the file, and an
    // existing file is not truncated.
    if (!bytes || !f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes->data(), static_cast<qint64>(bytes->size())) ==
           static_cast<qint64>(bytes->size());
}

// The encryption screen empty and filled, the batch selection with files chosen, the viewer
// with rows and the progress dialog of a run.
void RenderEncryptionWindows(Forms& forms, const QString& sample) {
    // Encrypted outputs go to one of the subfolders main creates under the sample tree; the plain
    // inputs sit directly in the sample folder.
    const std::string folder = (sample + "/" + QString::fromUtf8("暗号化ファイル")).toStdString();
    const std::string plain = sample.toStdString() + "/";
    const char* names[] = {"見積書.xls", "議事録 2026-12.doc", "readme.txt", "写真.jpg"};
    // Each plain sample gets the same short CRLF-ended body; these files are both listed in the
    // batch window and encrypted for the viewer below.
    for (const char* n : names) WriteCp932(QString::fromStdString(plain + n), "本文\r\n");

    TOrvek1& screen = *forms.Orvek1;
    // Only the output folder is set for the empty picture; the filled picture then sets each field
    // before it is saved.
    screen.Edit8->setText(QString::fromStdString(folder + "/"));
    Save(&screen, "30-encryption-empty");
    screen.Edit1->setText(QString::fromStdString(plain + "見積書.xls"));
    screen.Edit2->setText(QString::fromStdString(folder + "/見積書.CRY"));
    screen.Edit3->setText(QString::fromStdString(folder + "/見積書.TXT"));
    screen.Edit9->setText(QString::fromUtf8("12月分の見積書"));
    screen.Edit5->setText(QString::fromUtf8("山田 太郎"));
    screen.Edit6->setText(QString::fromUtf8("佐藤 花子"));
    screen.Edit4->setText("Ab3dEf9h");
    screen.CheckBox7->setChecked(true);
    Save(&screen, "31-encryption-filled");
    screen.AgePanel->CheckBoxAge->setChecked(true);
    // With the age box checked the output name takes the .age form, so the picture shows a name
    // that matches the chosen format.
    screen.Edit2->setText(QString::fromStdString(folder + "/見積書.xls.age"));
    Save(&screen, "36-encryption-age");
    screen.AgePanel->CheckBoxPassphrase->setChecked(true);
    Save(&screen, "37-encryption-age-passphrase");
    screen.AgePanel->PassphraseDialog->Edit1->setText("passphrase");
    Save(screen.AgePanel->PassphraseDialog, "38-age-passphrase");
    // Rejecting closes the passphrase dialog without accepting the typed text.
    screen.AgePanel->PassphraseDialog->reject();
    // The age and passphrase boxes are cleared and the .CRY output restored, so the progress
    // pictures below reuse the screen in its filled, non-age state.
    screen.AgePanel->CheckBoxPassphrase->setChecked(false);
    screen.AgePanel->CheckBoxAge->setChecked(false);
    screen.Edit2->setText(QString::fromStdString(folder + "/見積書.CRY"));

    TOrvek12& batch = *forms.Orvek12;
    batch.Panel->SetDirectory(plain);
    // Two long names that differ only at their end.
    batch.Panel->AddFiles({plain + "見積書.xls", plain + "議事録 2026-12.doc",
                           plain + "2026年度 第3四半期 営業部 売上集計と来期予算案の比較資料 最終版.xls",
                           plain + "2026年度 第3四半期 営業部 売上集計と来期予算案の比較資料 修正版.xls"});
    // readme.txt is not among the added files; the loop selects it only if the list shows an item
    // with exactly that text, and selects nothing otherwise.
    for (int i = 0; i < batch.Panel->FileListBox1->count(); ++i) {
        if (batch.Panel->FileListBox1->item(i)->text() == "readme.txt") {
            batch.Panel->FileListBox1->item(i)->setSelected(true);
        }
    }
    Save(&batch, "32-batch-selection");
    // The batch panel is cleared and hidden, so its file list does not carry into anything
    // rendered later.
    batch.Panel->Clear();
    batch.hide();

    // The context takes the program folder set up in main; the second member is left empty.
    const PipelineContext context{State().startup.programDir, {}};
    const struct {
        const char* source;
        const char* out;
        const char* title;
        const char* to;
    } containers[] = {
        {"見積書.xls", "/見積書.CRY", "12月分の見積書", "佐藤 花子"},
        {"議事録 2026-12.doc", "/議事録 2026-12.CRY", "定例会議の議事録", "山田 太郎"},
        {"readme.txt", "/readme.TXT", "説明書き", "ﾃｽﾄ ﾕｰｻﾞｰ"},
    };
    for (const auto& c : containers) {
        const std::string out = folder + c.out;
        // The output's suffix picks the container form: a .TXT name goes to textPath with
        // binaryPath empty, any other name to binaryPath; of the three rows only the readme
        // becomes a text container.
        const bool text = out.ends_with(".TXT");
        // Every container uses the same sender and receiver public password and differs only in
        // input, title and receiver name; the returned status is not checked here.
        EncryptFile(context, {.inputPath = plain + c.source,
                              .binaryPath = text ? "" : out,
                              .textPath = text ? out : "",
                              .title = c.title,
                              .fromName = "山田 太郎",
                              .toName = c.to,
                              .toPublicPassword = "Ab3dEf9h"});
    }
    forms.OrvekView->SetDirectory(folder);
    forms.OrvekView->ShowWithFilters(TOrvek1::kViewerFilter);
    // The filter index is set and the change handler called directly, so the listing starts for
    // that filter before the polling below.
    forms.OrvekView->FilterComboBox1->setCurrentIndex(2);
    forms.OrvekView->FilterComboBox1Change();
    // The headers are read in the background.
    while (forms.OrvekView->Listing()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    Save(forms.OrvekView.get(), "33-viewer");
    forms.OrvekView->hide();

    // The progress dialog is driven by hand, with no run behind it: Begin with 12, file 3 shown,
    // then progress 42 of 100.
    screen.Progress->Begin(12);
    screen.Progress->ShowFile(3, plain + "議事録 2026-12.doc");
    screen.Progress->SetProgress(42, 100);
    Save(screen.Progress, "34-progress");
    // The choice box is made without a parent and saved without being run, so no answer is ever
    // awaited.
    auto overwrite = MakeChoiceBox(
        ChoiceQuestion{PromptMessage{"出力場所に、既に '見積書.CRY' が存在しています｡\n\r 上書きしますか？",
                                     kCaptionConfirm, PromptIcon::Question, PromptButtons::OkCancel},
                       "3 / 500",
                       {"以降すべてOK", "中止"},
                       1},
        nullptr);
    Save(overwrite.get(), "35-batch-overwrite-question");
    // The progress run is ended before the screen is hidden.
    screen.Progress->End();
    screen.hide();
}

// The mail editor with a mail in both panes, its dialogs and the send command settings.
void RenderMailWindows(Forms& forms) {
    // These settings are written into the shared state before MailForms is constructed and before
    // any mail window is shown.
    State().settings.mailSend = "mailer -t %%A -s \"%%T\" -a %%F";
    State().settings.senderName = "山田 太郎";
    State().settings.check1 = "True";
    MailForms mail(forms);
    TOrvekMail& editor = *mail.OrvekMail;

    const std::string text =
        "佐藤 花子 様\n\nいつもお世話になっております。\n来週の打合せは①番会議室で"
        "１０時～１１時です。\n資料は前日までにお送りします。\n\n山田 太郎\n";
    const std::string programDir = State().startup.programDir;
    const std::string plain = programDir + "render-mail.txt";
    const std::string cipher = programDir + "render-mail-cry.txt";
    // The plain mail is written to the program folder and encrypted to a text container; the
    // encryption is tried only if the write succeeded, and if either step fails the remaining mail
    // pictures are skipped.
    if (!WriteMailTextFile(plain, text, nullptr) ||
        EncryptFile(PipelineContext{programDir, {}}, {.inputPath = plain,
                                                      .textPath = cipher,
                                                      .title = "打合せの件",
                                                      .fromName = "山田 太郎",
                                                      .toName = "佐藤 花子",
                                                      .toPublicPassword = "Ab3dEf9h"}) !=
            EncryptStatus::kOk) {
        std::fprintf(stderr, "cannot encrypt the sample mail\n");
        return;
    }
    // The left pane takes the text directly, while the right pane is loaded from the container
    // file, so it shows the encrypted form.
    editor.RichEdit1->setPlainText(QString::fromStdString(text));
    editor.LoadPaneFrom(editor.RichEdit2, cipher);
    Save(&editor, "40-mail-editor");
    SaveMenu(editor.PopupMenu1, "41-mail-menu-plain");
    SaveMenu(editor.PopupMenu2, "42-mail-menu-cipher");

    TOrvekMail1& encrypt = *mail.OrvekMail1;
    encrypt.Edit1->setText(QString::fromUtf8("打合せの件"));
    encrypt.Edit3->setText(QString::fromUtf8("佐藤 花子"));
    encrypt.Edit4->setText("Ab3dEf9h");
    Save(&encrypt, "43-mail-encrypt");
    encrypt.AgeChoice->CheckBoxAge->setChecked(true);
    Save(&encrypt, "49-mail-encrypt-age");
    encrypt.AgeChoice->CheckBoxAge->setChecked(false);
    // Each dialog is rejected after its picture, so none stays open behind the next one.
    encrypt.reject();

    // The signer goes into the shared mail state before the decrypt dialog is shown.
    mail.state.mailSigner = "Ab3dEf9h";
    TOrvekMail2& decrypt = *mail.OrvekMail2;
    decrypt.show();  // its activation fills the signer
    decrypt.Edit3->setText("hidamari");
    Save(&decrypt, "44-mail-decrypt");
    decrypt.reject();

    TOrvekMail3& password = *mail.OrvekMail3;
    password.show();
    password.Edit1->setText("hidamari");
    Save(&password, "45-mail-password");
    password.reject();

    TOrvekMail4& signature = *mail.OrvekMail4;
    signature.Edit1->setText("Ab3dEf9h");
    Save(&signature, "46-mail-signature");
    signature.reject();

    TOrvekMail5& confirm = *mail.OrvekMail5;
    confirm.Edit1->setText("hanako@example.jp");
    confirm.Edit2->setText(QString::fromUtf8("佐藤 花子"));
    Save(&confirm, "47-mail-send-confirm");
    confirm.reject();

    Save(mail.OrvekComd, "48-send-command");
    mail.OrvekComd->reject();
    // The editor is hidden only after all of its dialogs have been rendered and closed.
    editor.hide();
}

}  // namespace

// The offscreen platform reports every window-manager request it cannot honour; those reports
// say nothing about the windows.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only messages containing these two texts are dropped; every other message is printed, and a
    // fatal one still aborts.
    if (message.contains("This plugin does not support") || message.contains("XDG_RUNTIME_DIR")) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) std::abort();
}

int main(int argc, char** argv) {
    // Installed before QApplication exists, so messages from the platform's start-up pass through
    // the filter as well.
    qInstallMessageHandler(QuietHandler);
    // Exit code 2 means wrong usage, 1 a failed data set-up, and 0 a completed run.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    PrepareApplication();
    // A flash time of 0 stops the text cursor blinking, so an edit field looks the same in every
    // grab.
    QApplication::setCursorFlashTime(0);
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);

    // A data folder of its own, with an own public password, settings and an address book.
    const QString data = g_out + "/data";
    // The old data folder is removed first, so every run starts as a first start; if InitPaths
    // reports anything else, the run ends with 1.
    QDir(data).removeRecursively();
    QDir().mkpath(data);
    // The data location is pointed at this folder before InitPaths, overwriting any value
    // inherited from the environment because the last argument is 1.
    setenv("XDG_DATA_HOME", qPrintable(data), 1);
    ResetProgramState();
    if (InitPaths() != kInitPathsFirstStart) return 1;
    // The own public password is set between InitPaths and CompleteFirstStart, so the first start
    // completes with this fixed value.
    State().startup.ownPublicPassword = "Kq3tZ0aw";
    if (CompleteFirstStart() != kFirstStartOk) return 1;
    const QString programDir = QString::fromStdString(State().startup.programDir);
    // The address book is written in CP932 with CRLF line ends; the third row has an empty third
    // field and the second row an empty last field.
    WriteCp932(programDir + "addbook.csv",
               "佐藤 花子,Ab3dEf9h,03-1234-5678,hanako@example.jp,大阪支店\r\n"
               "山田 太郎,Zy8xWv7u,045-987-6543,taro@example.jp,\r\n"
               "ﾃｽﾄ ﾕｰｻﾞｰ,Mn5pQr2s,,test@example.jp,半角カナの名前\r\n");
    // Fixed age keys, so that every run draws the same recipients: the person's own identity,
    // and a correspondent's recipient in the age address book.
    const auto fixedIdentity = [](uint8_t fill) {
        // A secret filled with one repeated byte gives the same key on every run; 0x41 and 0x42
        // keep the own identity and the correspondent's apart.
        X25519Key secret;
        secret.fill(fill);
        return *AgeIdentity::FromSecret(secret);
    };
    {
        QFile own(programDir + QString::fromUtf8(kAgeIdentityFileName.data()));
        // The identity file carries a fixed timestamp, so its picture does not change between
        // runs.
        const std::string text = FormatIdentityFile(fixedIdentity(0x41), "2026-12-01T09:00:00Z");
        // A failed open or a failed write ends the run with 1.
        if (!own.open(QIODevice::WriteOnly) || own.write(text.data(), static_cast<qint64>(text.size())) < 0) return 1;
        AgeRecipientBook ageBook;
        ageBook.Set("佐藤 花子", EncodeAgeRecipient(fixedIdentity(0x42).recipient()));
        // Any result from Write other than 0 ends the run with 1.
        if (ageBook.Write(AgeRecipientBookPath(programDir.toStdString())) != 0) return 1;
    }
    ResetProgramState();

    // A fixed folder tree for the directory browse dialog.
    const QString sample = g_out + "/sample-folders";
    // These three subfolders form the tree for the browse dialog; the first one also receives the
    // encrypted outputs in RenderEncryptionWindows.
    for (const char* sub : {"暗号化ファイル", "復号化ファイル", "メール"}) {
        QDir().mkpath(sample + "/" + QString::fromUtf8(sub));
    }

    // A scripted seam takes the place of the Qt seam used by the desktop program, and the argument
    // list is empty.
    ScriptedUiSeam seam;
    Forms forms(seam, {});
    // FormActivate is called by hand because nothing activates the launcher window here.
    forms.Orvekan->FormActivate();

    Save(forms.Orvekan.get(), "01-launcher");
    SaveMenu(forms.Orvekan->K1, "02-launcher-menu-settings");
    SaveMenu(forms.Orvekan->KH1, "03-launcher-menu-help");
    Save(forms.AboutBox, "04-about");
    forms.AboutBox->hide();

    forms.OrvekPass->ShowCurrentPublicPassword(State().startup.ownPublicPassword);
    forms.OrvekPass->Edit2->setText("hidamari");
    forms.OrvekPass->Button1Click();
    Save(forms.OrvekPass, "05-password");
    forms.OrvekPass->reject();
    // With setupPending at 1, FormCreate is run again so the dialog shows its first-start form;
    // setupPending is set back to 0 afterwards for the windows that follow.
    State().startup.setupPending = 1;
    forms.OrvekPass->FormCreate();
    Save(forms.OrvekPass, "06-password-first-start");
    forms.OrvekPass->reject();
    State().startup.setupPending = 0;

    // The sign password is the one set during the first start, so the sign window shows a password
    // that belongs to this data folder.
    State().settings.signPublicPassword = "Kq3tZ0aw";
    State().settings.check1 = "True";
    forms.orveksign->show();
    forms.orveksign->Edit1->setText("hidamari");
    Save(forms.orveksign, "07-sign");
    forms.orveksign->reject();

    Save(forms.AgeIdentity, "24-age-identity");
    forms.AgeIdentity->reject();
    {
        // Before an identity is made: the file is set aside for the picture.
        const QString identity = programDir + QString::fromUtf8(kAgeIdentityFileName.data());
        // The identity file is renamed aside for the picture without an identity, then renamed
        // back before anything else reads it.
        QFile::rename(identity, identity + ".aside");
        Save(forms.AgeIdentity, "25-age-identity-none");
        forms.AgeIdentity->reject();
        QFile::rename(identity + ".aside", identity);
    }
    Save(forms.orveksetd, "08-directory-settings");
    forms.orveksetd->reject();
    forms.orvekdir->SetDirectory(sample.toStdString());
    Save(forms.orvekdir, "09-directory-browse");
    forms.orvekdir->reject();

    Save(forms.AddBook.get(), "10-address-book");
    // Both button handlers are called directly: one before the editing picture and the other after
    // it.
    forms.AddBook->SpeedButton4Click();
    Save(forms.AddBook.get(), "11-address-book-editing");
    forms.AddBook->SpeedButton2Click();
    forms.AddBook->hide();

    HelpWindow help;
    help.ShowContext(100);
    Save(&help, "12-help-launcher");
    help.ShowKeywordSearch();
    Save(&help, "13-help-keywords");
    help.ShowContext(900);
    Save(&help, "14-help-password");

    // The message boxes have no parent and are saved without being run, so none of them waits for
    // an answer.
    auto restart = MakeMessageBox(RestartMessage(), nullptr);
    Save(restart.get(), "15-message-restart");
    auto deleteQuestion = MakeMessageBox(
        PromptMessage{DeleteQuestion("山田 太郎"), kCaptionConfirm, PromptIcon::Question,
                      PromptButtons::OkCancel},
        nullptr);
    Save(deleteQuestion.get(), "16-message-delete");
    RenderEncryptionWindows(forms, sample);

    // The decryption screen with a prepared container, unsigned and signed by someone in the
    // address book.
    const std::string sent = (g_out + "/sent").toStdString();
    QDir().mkpath(QString::fromStdString(sent));
    const std::string report = sent + "/議事録.doc";
    WriteCp932(QString::fromStdString(report), "本文");
    // The receiver's public password is derived from the same text typed into the decrypt screen
    // below, so both containers are addressed to that screen's owner.
    const std::string toOwner = DerivePassword(0, "hidamari");
    const PipelineContext context{State().startup.programDir, {}};
    EncryptFile(context, {.inputPath = report,
                          .binaryPath = sent + "/議事録.cry",
                          .title = "第３回 企画会議の議事録",
                          .fromName = "佐藤 花子",
                          .toName = "山田 太郎",
                          .toPublicPassword = toOwner});
    // The second container differs from the first only in its name, its title, a signer's public
    // password and compression.
    EncryptFile(context, {.inputPath = report,
                          .binaryPath = sent + "/署名付き.cry",
                          .title = "見積書（署名付き）",
                          .fromName = "佐藤 花子",
                          .toName = "山田 太郎",
                          .toPublicPassword = toOwner,
                          .signerPublicPassword = "Ab3dEf9h",
                          .compress = true});
    TOrvek2& decrypt = *forms.Orvek2;
    // startupFile is set before each FormActivate call, so each picture shows the container it
    // names.
    State().startup.startupFile = sent + "/議事録.cry";
    decrypt.FormActivate();
    decrypt.Edit4->setText("hidamari");
    Save(&decrypt, "17-decrypt");
    SaveMenu(decrypt.KF1, "18-decrypt-menu-file");
    State().startup.startupFile = sent + "/署名付き.cry";
    decrypt.FormActivate();
    Save(&decrypt, "19-decrypt-signed");
    decrypt.hide();
    auto signedNotice = MakeMessageBox(
        PromptMessage{"署名付き文書です。署名者を確認してください。", kCaptionConfirm,
                      PromptIcon::Question, PromptButtons::Ok},
        nullptr);
    Save(signedNotice.get(), "20-message-signed");

    // The decryption batch and the shredder, each with files listed.
    const QString sentDir = QString::fromStdString(sent);
    forms.Orvek22->Panel->SetDirectory(sent);
    forms.Orvek22->Panel->AddFiles({sent + "/議事録.cry", sent + "/署名付き.cry"});
    Save(forms.Orvek22.get(), "21-decrypt-batch");
    forms.Orvek22->hide();
    // An extra plain file gives the shredder two entries to list next to the report.
    WriteCp932(sentDir + "/古い見積書.xls", "old");
    forms.Orvekshu->Panel->SetDirectory(sent);
    forms.Orvekshu->Panel->AddFiles({report, sent + "/古い見積書.xls"});
    Save(forms.Orvekshu.get(), "22-shredder");
    auto shred = MakeChoiceBox(
        ChoiceQuestion{PromptMessage{"ファイルを裁断します｡よろしいですか？\r\n'" + report + "'", kCaptionConfirm,
                                     PromptIcon::Question, PromptButtons::YesNo},
                       "3 / 500",
                       {"すべて裁断", "中止"},
                       1},
        nullptr);
    Save(shred.get(), "23-shredder-question");
    forms.Orvekshu->hide();

    // The mail pictures come last; they build their own MailForms on top of the same forms.
    RenderMailWindows(forms);
    return 0;
}
