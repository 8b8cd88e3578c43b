// "age の鍵": the person's own age identity. Shows the recipient ("age1...") that others encrypt
// to, with a button that copies it; makes a new identity or takes an existing identity file when
// none is stored. A stored identity is never replaced here: losing it loses every file sent to
// it.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class UiSeam;

class TAgeIdentityDialog : public QDialog {
    Q_OBJECT
public:
    TAgeIdentityDialog(UiSeam& seam, QWidget* parent);

    // Reads the stored identity and shows its recipient (each time the dialog is shown).
    void FormActivate();
    void CreateBtnClick();
    void ImportBtnClick();
    void CopyBtnClick();
    void HelpBtnClick();

    // The recipient shown; empty when no identity is stored (or it cannot be read).
    std::string Recipient() const;

    QLabel* Label1;          // "あなたの age 受取人"
    QLineEdit* Edit1;        // the recipient, read-only
    QPushButton* CopyBtn;    // "コピー"
    QLabel* Label2;          // where the identity is kept, or why it cannot be read
    QPushButton* CreateBtn;  // "鍵を作成"
    QPushButton* ImportBtn;  // "鍵ファイルを取り込む..."
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;

    static constexpr int kHelpContext = 940;
    static constexpr const char* kImportFilter = "すべてのﾌｧｲﾙ (*.*)|*.*|鍵ファイル (*.txt)|*.txt";

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowStored();

    UiSeam& seam_;
};

}  // namespace orvekan
