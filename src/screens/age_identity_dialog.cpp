/*
 * Shows the person's own age identity and lets them make or import one when none is stored. Each
 * show the program asks for centres the dialog and calls FormActivate, which rereads the store
 * through ShowStored. Create and import go through the identity store and then call ShowStored
 * again, so the field, buttons and note follow what the store reports after each action. A refusal
 * from the store becomes an error message built by RefusalMessage, which names either the stored
 * identity's path or the file being imported, depending on the status.
 */
#include "screens/age_identity_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "engine/age_keys.h"
#include "screens/ui_seam.h"
#include "screens/widget_support.h"
#include "store/age_identity_store.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

std::string LineNote(size_t line) {
    return line ? " (" + std::to_string(line) + "行目)" : std::string();
}

PromptMessage Error(const std::string& text) {
    return {text, kCaptionError, PromptIcon::Exclamation, PromptButtons::Ok};
}

// The message of a refused creation or import; `source` is the file being imported, if any.
PromptMessage RefusalMessage(IdentityStoreStatus status, size_t line, const std::string& error,
                             const std::string& source) {
    // kExists names the stored identity's path, because a stored identity is never written over.
    // The open and parse failures concern the file being imported, so they name `source`, which is
    // empty for a creation.
    const std::string path = AgeIdentityPath(State().startup.programDir);
    switch (status) {
        case IdentityStoreStatus::kExists:
            return Error("age の鍵はすでにあります。置き換えはしません。\r\n'" + path + "'");
        case IdentityStoreStatus::kMissing:
        case IdentityStoreStatus::kCannotRead:
            return Error("ファイルがオープンできません。\r\n'" + source + "'");
        case IdentityStoreStatus::kInvalid:
            return Error("age の鍵ファイルとして読めません" + LineNote(line) + "。\r\n'" + source +
                         "'");
        case IdentityStoreStatus::kUnsupported:
            return Error("この種類の age の鍵 (ポスト量子・プラグイン) には対応していません" +
                         LineNote(line) + "。\r\n'" + source + "'");
        // Any other status is treated as a failure to save. The store's error text is added in
        // parentheses only when the store gave one.
        default:
            return Error("age の鍵を保存できませんでした。\r\n'" + path + "'" +
                         (error.empty() ? std::string() : "\r\n(" + error + ")"));
    }
}

}  // namespace

// The window flags give a fixed-size dialog with only a title bar and a close box.
TAgeIdentityDialog::TAgeIdentityDialog(UiSeam& seam, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      seam_(seam) {
    setObjectName("AgeIdentity");
    setWindowTitle(Q("age の鍵"));
    setFixedSize(470, 196);

    Label1 = Place<QLabel>(this, "Label1", {12, 12, 446, 22},
                           Q("あなたの age 受取人（相手に渡して、暗号化してもらう公開の鍵）"));
    Edit1 = Place<QLineEdit>(this, "Edit1", {12, 36, 372, 24});
    Edit1->setReadOnly(true);
    Edit1->setFont(QFont(Q("ＭＳ ゴシック"), 9));
    CopyBtn = Place<QPushButton>(this, "CopyBtn", {390, 35, 68, 26}, Q("コピー"));
    CopyBtn->setAutoDefault(false);
    Label2 = Place<QLabel>(this, "Label2", {12, 66, 446, 48});
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CreateBtn = Place<QPushButton>(this, "CreateBtn", {12, 120, 140, 28}, Q("鍵を作成"));
    CreateBtn->setAutoDefault(false);
    ImportBtn =
        Place<QPushButton>(this, "ImportBtn", {160, 120, 180, 28}, Q("鍵ファイルを取り込む..."));
    ImportBtn->setAutoDefault(false);
    CloseBtn = Place<QPushButton>(this, "CloseBtn", {288, 158, 80, 28}, Q("閉じる"));
    // CloseBtn is the only default button, and the others have auto-default turned off, so Enter
    // closes the dialog instead of pressing create, import or copy.
    CloseBtn->setDefault(true);
    HelpBtn = Place<QPushButton>(this, "HelpBtn", {378, 158, 80, 28}, Q("ヘルプ(&H)"));
    HelpBtn->setAutoDefault(false);

    connect(CreateBtn, &QPushButton::clicked, this, &TAgeIdentityDialog::CreateBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TAgeIdentityDialog::ImportBtnClick);
    connect(CopyBtn, &QPushButton::clicked, this, &TAgeIdentityDialog::CopyBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this, &TAgeIdentityDialog::HelpBtnClick);
}

// Reads back what ShowStored put in Edit1, so it is empty unless the last read returned kOk.
std::string TAgeIdentityDialog::Recipient() const { return S(Edit1->text()); }

void TAgeIdentityDialog::FormActivate() { ShowStored(); }

void TAgeIdentityDialog::ShowStored() {
    const std::string programDir = State().startup.programDir;
    const std::string path = AgeIdentityPath(programDir);
    std::vector<AgeIdentity> identities;
    size_t line = 0;
    // `line` receives the line at which reading failed; it is used only in the note for a file
    // that cannot be read.
    const IdentityStoreStatus status = ReadOwnAgeIdentities(programDir, identities, &line);
    // Any status but kMissing counts as stored, including a file that cannot be read; that file
    // still blocks create and import.
    const bool stored = status != IdentityStoreStatus::kMissing;
    // When the file holds several identities, only the first one's recipient is shown.
    Edit1->setText(status == IdentityStoreStatus::kOk
                       ? Q(EncodeAgeRecipient(identities.front().recipient()))
                       : QString());
    Edit1->setCursorPosition(0);  // the "age1" start shows what the text is
    Edit1->setPlaceholderText(stored ? QString() : Q("（まだありません）"));
    CopyBtn->setEnabled(status == IdentityStoreStatus::kOk);
    // A stored file is never replaced, whatever it holds.
    CreateBtn->setEnabled(!stored);
    ImportBtn->setEnabled(!stored);
    std::string note;
    if (status == IdentityStoreStatus::kOk) {
        note = "秘密の鍵は '" + path +
               "' にあり、あなただけが読めます。この鍵宛てのファイルは、"
               "この鍵がないと開けません。控えを安全な場所に保管してください。";
    } else if (!stored) {
        note =
            "age "
            "の鍵があると、age形式で暗号化されたファイルを受け取れます。「鍵を作成」で新しく作るか"
            "、"
            "「鍵ファイルを取り込む」で age-keygen などで作った鍵を使います。";
    } else {
        // This is the third case: a file exists but cannot be used. The note names its path and,
        // when known, the line at fault.
        note = "鍵ファイルを読めません" + LineNote(line) + "。\r\n'" + path + "'";
    }
    Label2->setText(Q(note));
}

void TAgeIdentityDialog::CreateBtnClick() {
    AgeIdentity created;
    std::string error;
    const IdentityStoreStatus status =
        CreateOwnAgeIdentity(State().startup.programDir, created, &error);
    // A creation has no source file and no line, so RefusalMessage gets 0 and an empty source.
    // ShowStored runs whatever the outcome, so the buttons follow the store's new state.
    if (status != IdentityStoreStatus::kOk) seam_.Show(RefusalMessage(status, 0, error, {}));
    ShowStored();
}

void TAgeIdentityDialog::ImportBtnClick() {
    const FileDialogRequest request{"age の鍵ファイルを取り込む", S(QDir::homePath()), "",
                                    kImportFilter, 1};
    const std::optional<std::string> chosen = seam_.OpenFileName(request);
    // A cancelled file choice leaves the store and the dialog unchanged.
    if (!chosen) return;
    std::vector<AgeIdentity> imported;
    size_t line = 0;
    std::string error;
    const IdentityStoreStatus status =
        ImportOwnAgeIdentity(State().startup.programDir, *chosen, imported, &line, &error);
    if (status != IdentityStoreStatus::kOk)
        seam_.Show(RefusalMessage(status, line, error, *chosen));
    ShowStored();
}

void TAgeIdentityDialog::CopyBtnClick() {
    // With no recipient shown, nothing is copied and the clipboard keeps what it held.
    if (!Edit1->text().isEmpty()) seam_.SetClipboardText(S(Edit1->text()));
}

void TAgeIdentityDialog::HelpBtnClick() { seam_.Help(HelpCommand::Context, kHelpContext); }

void TAgeIdentityDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events, which the window system sends, are skipped, so only shows the
    // program requests recentre the dialog and reread the store.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

}  // namespace orvekan
