// "パスフレーズ": asks for the passphrase of an age file that was sealed with one, when the
// decryption screen is about to open it. The passphrase is used for that one file and never
// kept.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvekan {

class UiSeam;

class TAgePassphraseQuery : public QDialog {
    Q_OBJECT
public:
    // `what` names what is to be opened, under the question: a file's name in quotes, or the
    // mail.
    TAgePassphraseQuery(const std::string& what, QWidget* parent);

    // Shows the dialog through `seam` for the file `path`; the passphrase typed, or nullopt
    // when the person cancelled.
    static std::optional<std::string> Ask(UiSeam& seam, const std::string& path, QWidget* parent);
    // The same for what `what` names.
    static std::optional<std::string> AskFor(UiSeam& seam, const std::string& what, QWidget* parent);

    QLabel* Label1;        // what is asked
    QLabel* Label2;        // what is to be opened
    QLabel* Label3;        // "パスフレーズ"
    QLineEdit* Edit1;      // the passphrase
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

}  // namespace orvekan
