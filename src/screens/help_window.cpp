/*
 * Builds a help window: a tab pane with the contents list and a keyword search, next to a page
 * browser. Contents clicks, keyword topics, links inside a page, the buttons and ShowContext all
 * end in ShowPage. ShowPage loads the HTML file from the resources, records its name in page_ and
 * selects the matching contents row. The keyword tab rebuilds its list from KeywordIndex on each
 * edit of the search field, and choosing a keyword lists the topics that carry it.
 */
#include "screens/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <map>
#include <set>

#include "screens/help_topics.h"
#include "screens/widget_support.h"

namespace orvekan {
namespace {

// keyword -> pages, in the order of the contents
std::map<QString, std::vector<const HelpTopic*>> KeywordIndex() {
    // The std::map orders keywords by QString comparison, not by contents order, while the pages
    // under one keyword keep the contents order because the topics are visited in that order.
    std::map<QString, std::vector<const HelpTopic*>> index;
    for (const HelpTopic& t : HelpTopics()) {
        for (std::string_view k : t.keywords) index[Q(k)].push_back(&t);
    }
    return index;
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpWindow");
    setWindowTitle(QString::fromUtf8("Orvekan ヘルプ"));
    resize(760, 520);

    auto* contentsButton = new QPushButton(QString::fromUtf8("目次(&C)"));
    auto* searchButton = new QPushButton(QString::fromUtf8("キーワードで検索(&S)"));
    auto* helpButton = new QPushButton(QString::fromUtf8("ヘルプの使い方(&H)"));
    auto* closeButton = new QPushButton(QString::fromUtf8("閉じる"));
    connect(contentsButton, &QPushButton::clicked, this, &HelpWindow::ShowContents);
    connect(searchButton, &QPushButton::clicked, this, &HelpWindow::ShowKeywordSearch);
    connect(helpButton, &QPushButton::clicked, this, &HelpWindow::ShowHelpOnHelp);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton);
    buttons->addWidget(searchButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    contents_ = new QListWidget;
    contents_->setObjectName("HelpContents");
    for (const HelpTopic& t : HelpTopics()) {
        auto* item = new QListWidgetItem(Q(t.title), contents_);
        item->setData(Qt::UserRole, Q(t.page));
    }
    // Activation by keyboard or double click and a single click both open the page, and the
    // keyword topic list below is wired the same way.
    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });

    auto* searchPane = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPane);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    searchLayout->addWidget(new QLabel(QString::fromUtf8("キーワードを入力してください:")));
    search_ = new QLineEdit;
    search_->setObjectName("HelpSearch");
    searchLayout->addWidget(search_);
    keywords_ = new QListWidget;
    keywords_->setObjectName("HelpKeywords");
    searchLayout->addWidget(keywords_, 2);
    searchLayout->addWidget(new QLabel(QString::fromUtf8("該当するトピック:")));
    keywordTopics_ = new QListWidget;
    keywordTopics_->setObjectName("HelpKeywordTopics");
    searchLayout->addWidget(keywordTopics_, 1);
    connect(search_, &QLineEdit::textChanged, this, &HelpWindow::FillKeywords);
    // This also fires when FillKeywords clears the list; KeywordChosen then finds no current item
    // and leaves the topic list empty.
    connect(keywords_, &QListWidget::currentRowChanged, this, [this] { KeywordChosen(); });
    connect(keywordTopics_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
    connect(keywordTopics_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });

    tabs_ = new QTabWidget;
    tabs_->addTab(contents_, QString::fromUtf8("目次"));
    tabs_->addTab(searchPane, QString::fromUtf8("キーワード"));

    browser_ = new QTextBrowser;
    browser_->setObjectName("HelpPage");
    // The browser does not follow links by itself; anchorClicked sends them through ShowPage, so
    // page_ and the contents selection stay in step.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // Only relative and qrc links open anything, and only the last path segment is passed on,
        // so any folder part of the link is dropped.
        if (url.scheme().isEmpty() || url.scheme() == "qrc") ShowPage(url.fileName());
    });

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    // Starting widths of 220 and 540 pixels, with any extra width going to the browser through its
    // stretch factor.
    splitter->setSizes({220, 540});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    // Lists every keyword before anything is typed.
    FillKeywords(QString());
    ShowPage(Q(kHelpContentsPage));
}

void HelpWindow::ShowPage(const QString& pageAndAnchor) {
    // "encrypt.html#open" splits into the page "encrypt.html" and the anchor "open"; without a '#'
    // the anchor is empty.
    const QString page = pageAndAnchor.section('#', 0, 0);
    const QString anchor = pageAndAnchor.section('#', 1);
    QFile file(Q(HelpResourcePrefix()) + page);
    // A page missing from the resources leaves the shown page and page_ unchanged.
    if (!file.open(QIODevice::ReadOnly)) return;
    page_ = page;
    browser_->setHtml(QString::fromUtf8(file.readAll()));
    if (!anchor.isEmpty()) browser_->scrollToAnchor(anchor);
    // Pages that are not in the topic table, such as the contents and help-on-help pages, leave
    // the contents selection as it was.
    for (int i = 0; i < contents_->count(); ++i) {
        if (contents_->item(i)->data(Qt::UserRole).toString() == page) contents_->setCurrentRow(i);
    }
}

void HelpWindow::ShowContents() {
    tabs_->setCurrentIndex(0);
    ShowPage(Q(kHelpContentsPage));
}

void HelpWindow::ShowKeywordSearch() {
    tabs_->setCurrentIndex(1);
    search_->clear();
    search_->setFocus();
}

void HelpWindow::ShowHelpOnHelp() { ShowPage(Q(kHelpOnHelpPage)); }

// Topic numbers are tried first, then menu item numbers: 110 is no topic, so it opens
// "encrypt.html" scrolled to "open".
bool HelpWindow::ShowContext(int context) {
    if (const HelpTopic* topic = FindHelpTopic(context)) {
        tabs_->setCurrentIndex(0);
        ShowPage(Q(topic->page));
        return true;
    }
    if (const std::string_view page = MenuItemHelpPage(context); !page.empty()) {
        tabs_->setCurrentIndex(0);
        ShowPage(Q(page));
        return true;
    }
    // An unknown number falls back to the contents page and its tab.
    ShowContents();
    return false;
}

QStringList HelpWindow::ListedKeywords() const {
    QStringList list;
    for (int i = 0; i < keywords_->count(); ++i) list << keywords_->item(i)->text();
    return list;
}

void HelpWindow::FillKeywords(const QString& filter) {
    keywords_->clear();
    keywordTopics_->clear();
    for (const auto& [keyword, topics] : KeywordIndex()) {
        // Case-insensitive substring match, so an empty filter lists every keyword, in the map's
        // sorted order.
        if (filter.isEmpty() || keyword.contains(filter, Qt::CaseInsensitive)) {
            keywords_->addItem(keyword);
        }
    }
}

void HelpWindow::KeywordChosen() {
    keywordTopics_->clear();
    QListWidgetItem* current = keywords_->currentItem();
    if (!current) return;
    // The index is rebuilt from the table on each choice, and it holds pointers into the static
    // topic list.
    const auto index = KeywordIndex();
    auto it = index.find(current->text());
    if (it == index.end()) return;
    // Each topic row stores its page, so a click opens it through ShowPage.
    for (const HelpTopic* t : it->second) {
        auto* item = new QListWidgetItem(Q(t->title), keywordTopics_);
        item->setData(Qt::UserRole, Q(t->page));
    }
}

}  // namespace orvekan
