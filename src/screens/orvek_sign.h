// "文書への署名": before a signed encryption the user proves to own a public password by typing
// the private password beside it; the confirmed public password becomes `SignatureValue`.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class Forms;

class Torveksign : public QDialog {
    Q_OBJECT
public:
    Torveksign(Forms& forms, QWidget* parent);

    void FormCreate();
    void FormActivate();
    void FormDeactivate();
    void Edit2Change();     // own public password edited
    void BitBtn1Click();    // sign: check the passwords
    void CheckBox2Click();  // keep the public password
    void CancelBtnClick();
    void HelpBtnClick();

    bool SignPassEdited() const { return signPassEdited_; }

    QLabel* Label1;        // "あなたの非公開パスワード"
    QLineEdit* Edit1;      // own private password
    QLabel* Label2;        // "あなたの公開パスワード"
    QLineEdit* Edit2;      // own public password
    QCheckBox* CheckBox1;  // ask for every document
    QCheckBox* CheckBox2;  // keep the public password
    QPushButton* BitBtn1;  // "署名"
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    static constexpr int kHelpContext = 920;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    Forms& forms_;
    bool signPassEdited_ = false;  // `SignPassEdited`
};

}  // namespace orvekan
