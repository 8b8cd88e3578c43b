// "ﾃﾞｨﾚｸﾄﾘｨ設定": the three working directories (encryption output, decryption output, mail),
// typed or picked with the directory browse dialog.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class Forms;

class Torveksetd : public QDialog {
    Q_OBJECT
public:
    Torveksetd(Forms& forms, QWidget* parent);

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void OKBtnClick();
    void HelpBtnClick();

    QLabel* Label1;
    QLineEdit* edit1;
    QPushButton* Button1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QPushButton* Button2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QPushButton* Button3;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    static constexpr int kHelpContext = 910;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Browse(QLineEdit* field);

    Forms& forms_;
};

}  // namespace orvekan
