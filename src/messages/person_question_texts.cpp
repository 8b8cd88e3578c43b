/*
 * Turns a question for the person into a prompt and reports whether it was answered positively.
 * PersonQuestionMessage picks the text, caption, icon and buttons by the question's kind and
 * carries personOnly across. PromptedQuestions::Ask shows that message and reads the answer
 * against the buttons it offered.
 */
#include "messages/person_question_texts.h"

namespace orvekan {

PromptMessage PersonQuestionMessage(const PersonQuestion& question) {
    const std::string& name = question.name;
    PromptMessage message;
    switch (question.kind) {
    case PersonQuestionKind::kRenamedAfterOwnOutput:
        message = {"'" + name + "' はこの処理で作成したファイルのため、出力ファイル名を '" + question.numbered +
                       "' に変更しました。",
                   "確認", PromptIcon::Information, PromptButtons::Ok};
        break;
    case PersonQuestionKind::kOverwrite:
        message = {"出力場所に、既に '" + name + "' が存在しています｡\n\r 上書きしますか？", "確認",
                   PromptIcon::Question, PromptButtons::OkCancel};
        break;
    case PersonQuestionKind::kTakeNumbered:
        message = {"出力ファイル名を '" + question.numbered + "' に変更しますか？", "確認", PromptIcon::Question,
                   PromptButtons::OkCancel};
        break;
    case PersonQuestionKind::kHiddenName:
        message = {"受け取ったファイル名 '" + name +
                       "' は、隠しファイル (名前が「.」で始まるファイル) の名前です。\r\nこの名前で出力しますか？",
                   "確認", PromptIcon::Exclamation, PromptButtons::OkCancel};
        break;
    case PersonQuestionKind::kShred:
        message = {"ファイルを裁断します｡よろしいですか？\r\n'" + name + "'", "確認", PromptIcon::Question,
                   PromptButtons::YesNo};
        break;
    }
    // Copied after the switch, so every kind carries the question's personOnly setting.
    message.personOnly = question.personOnly;
    return message;
}

bool PromptedQuestions::Ask(const PersonQuestion& question) {
    const PromptMessage message = PersonQuestionMessage(question);
    const PromptAnswer answer = prompt_.Show(message);
    // A Yes/No prompt, such as shredding, counts only Yes as positive; an OK/Cancel prompt counts
    // only Ok. Cancel, No or a closed box give false.
    const bool yesNo = message.buttons == PromptButtons::YesNo || message.buttons == PromptButtons::YesNoCancel;
    return answer == (yesNo ? PromptAnswer::Yes : PromptAnswer::Ok);
}

}  // namespace orvekan
