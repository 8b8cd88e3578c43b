// Our help engine's window: the contents, a keyword search and the pages, with a page on how
// to use help. Windows reach it through UiSeam::Help with a context number.
#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace orvekan {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void ShowContents();
    void ShowKeywordSearch();
    void ShowHelpOnHelp();
    // False when there is no page for the number (the contents are shown instead).
    bool ShowContext(int context);

    // The page shown, for tests: its resource file name.
    QString CurrentPage() const { return page_; }
    // The keywords listed for the text in the search field.
    QStringList ListedKeywords() const;

private:
    void ShowPage(const QString& page);
    void FillKeywords(const QString& filter);
    void KeywordChosen();

    QTabWidget* tabs_ = nullptr;
    QListWidget* contents_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* keywords_ = nullptr;
    QListWidget* keywordTopics_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QString page_;
};

}  // namespace orvekan
