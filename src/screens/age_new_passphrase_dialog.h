// "パスフレーズの設定": asks twice for the passphrase an age file is encrypted with, so that a
// typing mistake cannot lock the file away for good. OK is taken only when the two agree.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class UiSeam;

class AgeNewPassphraseDialog : public QDialog {
    Q_OBJECT
public:
    AgeNewPassphraseDialog(UiSeam& seam, QWidget* parent);

    void OKBtnClick();
    // The passphrase of the last accepted showing; Clear forgets it and empties the fields.
    std::string Passphrase() const;
    void Clear();

    QLabel* Label1;
    QLineEdit* Edit1;  // the passphrase
    QLabel* Label2;
    QLineEdit* Edit2;  // the passphrase again
    QLabel* Label3;    // what the passphrase is for
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    UiSeam& seam_;
};

}  // namespace orvekan
