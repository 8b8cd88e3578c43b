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
    void Button1Click();  // browse for the encryption output folder
    void Button2Click();  // browse for the decryption output folder
    void Button3Click();  // browse for the mail folder
    void OKBtnClick();
    void HelpBtnClick();

    QLabel* Label1;        // "暗号化出力場所"
    QLineEdit* edit1;      // encryption output folder
    QPushButton* Button1;  // browse
    QLabel* Label2;        // "復号化出力場所"
    QLineEdit* Edit2;      // decryption output folder
    QPushButton* Button2;  // browse
    QLabel* Label3;        // "メール出力場所"
    QLineEdit* Edit3;      // mail folder
    QPushButton* Button3;  // browse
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
