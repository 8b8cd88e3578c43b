/*
 * Holds the help table and its lookups. HelpTopics builds the topic list once, on its first call.
 * FindHelpTopic searches that list in order by context number, and MenuItemHelpPage maps a few
 * extra numbers to a page, with an anchor where one is given. HelpResourcePrefix gives the
 * resource folder that page names are appended to.
 */
#include "screens/help_topics.h"

namespace orvekan {

const std::vector<HelpTopic>& HelpTopics() {
    // A function-local static, so the reference returned and the pointers to its elements stay
    // valid for the whole run, which FindHelpTopic and the help window's keyword index rely on.
    static const std::vector<HelpTopic> topics = {
        {100, "launcher.html", "Orvekan のメイン画面", {"メイン画面", "起動", "終了", "初回起動", "メニュー", "使用許諾"}},
        {900, "password.html", "公開パスワードの算出", {"公開パスワード", "非公開パスワード", "算出", "パスワード"}},
        {920, "sign.html", "文書への署名", {"署名", "公開パスワード", "非公開パスワード", "パスワード"}},
        {910, "directory.html", "ディレクトリ設定", {"ディレクトリ", "出力場所", "フォルダー", "参照"}},
        {940, "ageidentity.html", "age の鍵", {"age", "鍵", "age 受取人", "パスフレーズ"}},
        {180, "addressbook.html", "アドレス帳", {"アドレス帳", "宛先", "公開パスワード", "追加", "変更", "削除"}},
        {130, "encrypt.html", "暗号化画面", {"暗号化", "署名", "圧縮", "age", "パスフレーズ"}},
        {230, "encryptselect.html", "暗号化するファイルの選択", {"暗号化", "複数ファイル"}},
        {140, "decrypt.html", "復号化画面", {"復号化", "非公開パスワード"}},
        {240, "decryptselect.html", "復号化するファイルの選択", {"復号化", "複数ファイル"}},
        {160, "viewer.html", "ビューア", {"ビューア", "暗号化ファイル", "ヘッダー"}},
        {150, "shredder.html", "シュレッダー", {"シュレッダー", "削除", "完全削除"}},
        {190, "mail.html", "暗号メール", {"メール", "暗号化", "復号化"}},
        {930, "sendcommand.html", "送信コマンド", {"送信コマンド", "メール"}},
    };
    return topics;
}

const HelpTopic* FindHelpTopic(int context) {
    for (const HelpTopic& t : HelpTopics()) {
        // The context numbers in the table are all distinct, so at most one topic matches.
        if (t.context == context) return &t;
    }
    return nullptr;
}

std::string_view MenuItemHelpPage(int context) {
    struct ItemPage {
        int context;
        std::string_view page;
    };
    // These numbers are not in the topic table; the help window looks here only after
    // FindHelpTopic fails.
    static constexpr ItemPage kItemPages[] = {
        {110, "encrypt.html#open"},
        {120, kHelpContentsPage},
    };
    for (const ItemPage& item : kItemPages) {
        if (item.context == context) return item.page;
    }
    // An empty view stands for no page.
    return {};
}

std::string_view HelpResourcePrefix() { return ":/help/"; }

}  // namespace orvekan
