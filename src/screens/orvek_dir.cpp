/*
 * A directory-browse dialog whose drive box, folder list and label are handed to a
 * FolderNavigator, which does all the moving between folders. The dialog only forwards Directory
 * and SetDirectory to it, and points it at the chosen drive when the user picks another one.
 */
#include "screens/orvek_dir.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "screens/folder_navigator.h"
#include "screens/widget_support.h"

namespace orvekan {

Torvekdir::Torvekdir(Forms& forms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      forms_(forms) {
    setObjectName("orvekdir");
    setWindowTitle(Q("ﾃﾞｨﾚｸﾄﾘｨ参照"));
    setFixedSize(307, 226);

    DriveComboBox1 = Place<QComboBox>(this, "DriveComboBox1", {8, 8, 291, 24});
    DirectoryListBox1 = Place<QListWidget>(this, "DirectoryListBox1", {8, 38, 291, 128});
    Label1 = Place<QLabel>(this, "Label1", {8, 170, 291, 18});
    OKBtn = Place<QPushButton>(this, "OKBtn", {129, 192, 80, 28}, Q("OK"));
    OKBtn->setDefault(true);
    CancelBtn = Place<QPushButton>(this, "CancelBtn", {219, 192, 80, 28}, Q("キャンセル"));
    CancelBtn->setAutoDefault(false);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // QComboBox::activated fires only on a choice by the user, so the navigator can fill or set
    // the drive box without calling this handler back.
    connect(DriveComboBox1, &QComboBox::activated, this, &Torvekdir::DriveComboBox1Change);

    // Directory and SetDirectory dereference navigator_, so it must be set before either is
    // called; it is parented to the dialog.
    navigator_ = new FolderNavigator(DriveComboBox1, DirectoryListBox1, Label1, this);
    // This constructor is the only place that sets the home folder, so later openings start from
    // whatever directory the navigator last held.
    navigator_->SetDirectory(S(QDir::homePath()));
}

std::string Torvekdir::Directory() const { return navigator_->Directory(); }

void Torvekdir::SetDirectory(const std::string& path) { navigator_->SetDirectory(path); }

void Torvekdir::DriveComboBox1Change() { SetDirectory(navigator_->ChosenDrive()); }

void Torvekdir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore, so the dialog
    // is centred only when the program shows it.
    if (!event->spontaneous()) CentreOnScreen(this);
}

}  // namespace orvekan
