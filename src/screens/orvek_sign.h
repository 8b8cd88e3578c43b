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
    void Edit2Change();
    void BitBtn1Click();
    void CheckBox2Click();
    void CancelBtnClick();
    void HelpBtnClick();

    bool SignPassEdited() const { return signPassEdited_; }

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPushButton* BitBtn1;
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
