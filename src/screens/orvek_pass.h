// "公開パスワードの算出": the user types a private password, calculates the matching public
// password and confirms it as the own public password. At a first start it runs without the
// current-public-password row.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class Forms;

class TOrvekPass : public QDialog {
    Q_OBJECT
public:
    TOrvekPass(Forms& forms, QWidget* parent);

    // Handlers, named after the controls they serve.
    void FormCreate();
    void FormActivate();
    void Button1Click();  // calculate
    void OKBtnClick();
    void BitBtn1Click();  // help
    void FormClose();

    // Shows the current own public password row with this value (the launcher's password menu).
    void ShowCurrentPublicPassword(const std::string& publicPassword);

    int CalcAttempts() const { return calcAttempts_; }
    const std::string& LastCalculatedPublic() const { return lastCalculated_; }

    QLabel* Label1;        // how to calculate
    QLabel* Label2;        // "新しい非公開パスワード"
    QLineEdit* Edit2;      // new private password
    QLabel* Label3;        // "あなたの公開パスワード"
    QLineEdit* Edit3;      // the calculated public password
    QPushButton* Button1;  // "算  出"
    QLabel* Label5;        // "現在の公開パスワード"
    QLineEdit* Edit4;      // the current public password
    QLabel* Label4;        // "重要！ …": keep the private password secret
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* BitBtn1;  // help

    static constexpr int kHelpContext = 900;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    Forms& forms_;
    int calcAttempts_ = 0;           // `CalcAttempts`
    std::string lastCalculated_;     // `LastCalculatedPublic`
};

}  // namespace orvekan
