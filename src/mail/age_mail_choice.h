// "age形式で暗号化" in the mail encryption dialog: offered when the recipient's name has an age
// recipient in the age address book. Chosen, the dialog's fields that an age file cannot carry
// (title, sender, public password, signing, compression) are switched off, and OK encrypts the
// editor's text as armoured age instead of a container.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "engine/age_keys.h"
#include "store/age_recipient_book.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orvekan {

class TOrvekMail;
class UiSeam;

class AgeMailChoice : public QWidget {
    Q_OBJECT
public:
    AgeMailChoice(QLineEdit* recipientName, std::vector<QWidget*> notCarried, QWidget* parent);

    bool Chosen() const;
    // Reads the age address book again (at each showing of the dialog).
    void Refresh();

    // Encrypts the editor's plain text for the recipient into its cipher pane and onto the
    // clipboard; a failure is told through `seam` and leaves the panes as they were.
    void EncryptInto(TOrvekMail& editor, UiSeam& seam);

    QCheckBox* CheckBoxAge;  // "age形式で暗号化"
    QLabel* Hint;

private:
    void Update();
    std::optional<std::string> RecipientOfName() const;

    QLineEdit* recipientName_;
    std::vector<QWidget*> notCarried_;
    std::vector<QWidget*> switchedOff_;
    AgeRecipientBook book_;
};

}  // namespace orvekan
