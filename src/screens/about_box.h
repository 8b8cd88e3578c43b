// "バージョン情報": the program's name and version.
#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

namespace orvekan {

constexpr const char* kApplicationTitle = "Orvekan 95  Ver.2";
constexpr const char* kLauncherCaption = "Orvekan 95  Ver.2.04";
constexpr const char* kVersionText = "Version 2.04";

// The program's icon, drawn: a padlock on a blue disc.
QIcon ProgramIcon();

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace orvekan
