/*
 * Puts the store's error reports into words: problems with an address book entry, the address book
 * file and the settings file, plus the delete confirmation. A field problem is named by its grid
 * column title, so the order of kAddressColumnTitles must match the field index the store reports.
 * AddressBookWriteText reuses AddressEntryProblemText for an entry error and puts the entry's name
 * in front of it.
 */
#include "messages/store_messages.h"

#include "common/cp932.h"

namespace orvekan {

std::string AddressEntryProblemText(const AddressEntryProblem& problem) {
    // at() throws std::out_of_range for a field index outside the five titles instead of reading
    // past the array.
    const std::string title(kAddressColumnTitles.at(problem.field));
    switch (problem.problem) {
    case AddressFieldProblem::kComma:
        return title + "に「,」は使えません。";
    case AddressFieldProblem::kLineEnd:
        return title + "に改行は使えません。";
    case AddressFieldProblem::kNotStorable:
        return title + "に保存できない文字が含まれています。";
    case AddressFieldProblem::kNoConverter:
        // A missing converter is not about the field, so this text carries no title.
        return std::string(kCp932Unavailable);
    case AddressFieldProblem::kTooLong:
        // The same field index selects the byte limit, so kAddressFieldLimits must line up with
        // the titles too.
        return title + "は" + std::to_string(kAddressFieldLimits.at(problem.field)) + "バイトまでです。";
    }
    return {};
}

std::string AddressBookWriteText(const AddressBookWriteError& error) {
    using Cause = AddressBookWriteError::Cause;
    switch (error.cause) {
    case Cause::kNone:
        // kNone gives an empty string, so a caller gets "" when nothing failed.
        return {};
    case Cause::kIncomplete:
        return "アドレス帳のファイルを全部は読み込めなかったため、上書きしません。";
    case Cause::kNoHomeDir:
        return "ホームディレクトリが設定されていません。";
    case Cause::kEntry:
        return "'" + error.entryName + "': " + AddressEntryProblemText(error.entryProblem);
    case Cause::kFile:
        // A file error is shown as the store's own system text, unchanged.
        return error.system;
    }
    return {};
}

std::string SettingsErrorText(const SettingsError& error) {
    using Cause = SettingsError::Cause;
    using Problem = SettingsError::ValueProblem;
    switch (error.cause) {
    case Cause::kNone:
        return {};
    case Cause::kNoConverter:
        return std::string(kCp932Unavailable);
    case Cause::kFile:
        return error.system;
    case Cause::kValue:
        // Only a value problem falls through to the wording below, which names the key at fault in
        // quotation brackets.
        break;
    }
    const std::string key = "「" + error.key + "」";
    switch (error.problem) {
    case Problem::kLineEnd:
        return key + "の値に改行は使えません。";
    case Problem::kNotStorable:
        return key + "の値に保存できない文字が含まれています。";
    case Problem::kTooLong:
        return key + "の値が長すぎます。";
    case Problem::kHoldsKey:
        // kHoldsKey also names the other key that the value may not contain.
        return key + "の値に「" + error.otherKey + "」は使えません。";
    }
    return {};
}

std::string DeleteQuestion(std::string_view name) {
    // Built by appending: GCC 12 warns (wrongly) about the "literal + string" form in Release.
    std::string question = "'";
    question.append(name);
    question += "'を削除してもよろしいですか？";
    return question;
}

}  // namespace orvekan
