// "アドレス帳": the correspondents with their public passwords, in a grid; add, change and
// delete, picking an entry by double-click for the screen that opened the book, and writing
// "addbook.csv" when the window is closed after a change.
#pragma once

#include <QWidget>
#include <string>

#include "store/address_book.h"
#include "store/age_recipient_book.h"

class QLineEdit;
class QTableWidget;
class QToolButton;

namespace orvekan {

class Forms;

class TAddBook : public QWidget {
    Q_OBJECT
public:
    explicit TAddBook(Forms& forms);

    void FormCreate();
    void FormActivate();
    void FormClose();
    void SpeedButton1Click();  // add
    void SpeedButton4Click();  // change
    void SpeedButton2Click();  // commit
    void SpeedButton5Click();  // delete
    void SpeedButton3Click();  // help
    void StringGrid1DblClick();  // a row double-clicked: pick that entry

    // Writes the file when the book changed since loading (the close step does this).
    void WriteIfChanged();

    const AddressBook& Book() const { return book_; }
    const AgeRecipientBook& AgeBook() const { return ageBook_; }
    bool Editing() const { return editMode_ != 0; }
    // The entry rows of the grid as shown (without the title row).
    std::vector<AddressEntry> GridEntries() const;

    QToolButton* SpeedButton1;  // add
    QToolButton* SpeedButton4;  // change
    QToolButton* SpeedButton5;  // delete
    QToolButton* SpeedButton3;  // help
    QTableWidget* StringGrid1;  // the entries
    QLineEdit* Edit1;           // name
    QLineEdit* Edit2;           // public password
    QLineEdit* Edit3;           // telephone
    QLineEdit* Edit4;           // mail address
    QLineEdit* Edit5;           // other
    QLineEdit* Edit6;           // age recipient ("age1..."), kept in the age address book
    QToolButton* SpeedButton2;  // confirm the fields

    static constexpr int kHelpContext = 180;
    static constexpr int kColumnWidths[6] = {194, 64, 94, 143, 156, 150};
    // The grid's sixth column: the age recipient, beside the five fields of "addbook.csv".
    static constexpr int kAgeColumn = 5;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillGrid();
    void SelectRow(int row);
    int SelectedRow() const;
    void ShowEditFields(bool show);
    void ClearEditFields();
    AddressEntry EditedEntry() const;

    Forms& forms_;
    // Why the age field cannot be committed for `name`, or nullopt.
    std::optional<std::string> AgeFieldProblem(const std::string& name) const;
    // Keeps the age field for the entry just committed: `oldName` is its name before a change
    // (empty when added). An emptied field removes the recipient of a changed entry.
    void CommitAgeRecipient(const std::string& oldName, const std::string& name);

    AddressBook book_;
    AgeRecipientBook ageBook_;
    bool ageChanged_ = false;  // the age address book is to be written at close
    int editMode_ = 0;       // 1 adding, 2 changing
    int editRow_ = -1;       // the entry (0-based) being changed
    bool appendedRow_ = false;  // an empty row was added to the grid for the new entry
};

}  // namespace orvekan
