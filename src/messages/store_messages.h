// What the person is told about the address book, the settings file and the program's lock,
// shared by the command-line tool and the windows: the store reports what is wrong, these put it
// into words.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/address_book.h"
#include "store/settings_file.h"

namespace orvekan {

// The column titles of the address book grid, in field order; messages name a field by them.
constexpr std::array<std::string_view, 5> kAddressColumnTitles = {
    "名前", "公開ﾊﾟｽﾜｰﾄﾞ", "電話番号", "ﾒｰﾙｱﾄﾞﾚｽ", "その他"};
constexpr std::string_view kAddressBookFullMessage = "アドレス帳は最大１０００件までです。";

// Why an entry cannot be stored, naming its field.
std::string AddressEntryProblemText(const AddressEntryProblem& problem);
// Why the address book was not written.
std::string AddressBookWriteText(const AddressBookWriteError& error);

// The confirmation asked before an entry is deleted.
std::string DeleteQuestion(std::string_view name);

// Why the settings file was not read or written, naming the key at fault.
std::string SettingsErrorText(const SettingsError& error);

// Another instance holds the lock (InstanceLock::Result::Busy).
constexpr std::string_view kInstanceBusyMessage =
    "Orvekan は別の画面またはコマンドで実行中です。終了してから、もう一度実行してください。";

}  // namespace orvekan
