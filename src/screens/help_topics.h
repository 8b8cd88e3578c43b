// The topics of our help: one page per help context number the windows ask for, plus the
// contents page and the page on using help. The pages are HTML files compiled into the program.
#pragma once

#include <string_view>
#include <vector>

namespace orvekan {

struct HelpTopic {
    int context;                 // the window's help context number; 0 for the extra pages
    std::string_view page;       // resource file name, e.g. "launcher.html"
    std::string_view title;      // shown in the contents list
    std::vector<std::string_view> keywords;
};

constexpr std::string_view kHelpContentsPage = "contents.html";
constexpr std::string_view kHelpOnHelpPage = "helphelp.html";

// Every topic, in the order of the contents.
const std::vector<HelpTopic>& HelpTopics();
// The topic of a context number, or nullptr.
const HelpTopic* FindHelpTopic(int context);
// The page (with "#anchor" where the topic is a spot on a page) of a menu item's own context
// number, or empty.
std::string_view MenuItemHelpPage(int context);
// The resource path of a page (":/help/<page>").
std::string_view HelpResourcePrefix();

}  // namespace orvekan
