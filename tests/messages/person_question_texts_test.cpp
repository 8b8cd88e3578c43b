/*
 * Checks how PromptedQuestions turns each kind of person question into one prompt and reads back
 * the answer. A ScriptedPrompt holds one queued answer per case, and Ask must show exactly one
 * message with the right button set. The question counts as agreed only when the answer is the
 * first button of that set. PersonQuestionMessage is tested on its own for the wording, the quoted
 * names, the icon, the caption and the personOnly flag of each kind.
 */
#include "messages/person_question_texts.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvekan {
namespace {

// Agreeing is the question's own first answer; an answer of the other button set declines, as
// does every careful one. A front end that answered "Yes" to an OK/Cancel question (a standing
// "-y") must not overwrite anything by it.
TEST(PromptedQuestionsTest, OnlyTheQuestionsOwnFirstAnswerAgrees) {
    // Overwrite, numbered name and hidden name use OK/Cancel; shredding uses Yes/No; the renamed
    // notice has OK alone, whose one answer agrees.
    struct Case {
        PersonQuestionKind kind;
        PromptButtons buttons;
        PromptAnswer answer;
        bool agreed;
    } cases[] = {
        {PersonQuestionKind::kOverwrite, PromptButtons::OkCancel, PromptAnswer::Ok, true},
        {PersonQuestionKind::kOverwrite, PromptButtons::OkCancel, PromptAnswer::Yes, false},
        {PersonQuestionKind::kOverwrite, PromptButtons::OkCancel, PromptAnswer::Cancel, false},
        {PersonQuestionKind::kTakeNumbered, PromptButtons::OkCancel, PromptAnswer::Ok, true},
        {PersonQuestionKind::kTakeNumbered, PromptButtons::OkCancel, PromptAnswer::No, false},
        {PersonQuestionKind::kHiddenName, PromptButtons::OkCancel, PromptAnswer::Ok, true},
        {PersonQuestionKind::kHiddenName, PromptButtons::OkCancel, PromptAnswer::Yes, false},
        {PersonQuestionKind::kShred, PromptButtons::YesNo, PromptAnswer::Yes, true},
        {PersonQuestionKind::kShred, PromptButtons::YesNo, PromptAnswer::Ok, false},
        {PersonQuestionKind::kShred, PromptButtons::YesNo, PromptAnswer::No, false},
        {PersonQuestionKind::kRenamedAfterOwnOutput, PromptButtons::Ok, PromptAnswer::Ok, true},
    };
    for (const Case& c : cases) {
        testing::ScriptedPrompt prompt;
        prompt.Queue(c.answer);
        PromptedQuestions questions(prompt);
        // The names are set but do not matter here; only the answer decides the result.
        const PersonQuestion question{.kind = c.kind, .name = "memo.txt", .numbered = "memo0.txt", .personOnly = false};
        EXPECT_EQ(questions.Ask(question), c.agreed) << static_cast<int>(c.kind) << " " << static_cast<int>(c.answer);
        // Exactly one prompt per Ask: a second prompt or none fails here, before the buttons are
        // compared.
        ASSERT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(prompt.shown()[0].buttons, c.buttons);
    }
}

// The words of each question, the names they quote, and whether a standing answer may take it.
TEST(PromptedQuestionsTest, EachQuestionIsWordedWithItsNames) {
    struct Case {
        PersonQuestion question;
        const char* text;
        PromptIcon icon;
        bool personOnly;
    } cases[] = {
        {{PersonQuestionKind::kRenamedAfterOwnOutput, "a.CRY", "a0.CRY", false},
         "'a.CRY' はこの処理で作成したファイルのため、出力ファイル名を 'a0.CRY' に変更しました。",
         PromptIcon::Information, false},
        {{PersonQuestionKind::kOverwrite, "a.CRY", "", true},
         "出力場所に、既に 'a.CRY' が存在しています｡\n\r 上書きしますか？", PromptIcon::Question, true},
        {{PersonQuestionKind::kTakeNumbered, "a.CRY", "a3.CRY", false},
         "出力ファイル名を 'a3.CRY' に変更しますか？", PromptIcon::Question, false},
        {{PersonQuestionKind::kHiddenName, ".bashrc", "", true},
         "受け取ったファイル名 '.bashrc' は、隠しファイル (名前が「.」で始まるファイル) の名前です。\r\n"
         "この名前で出力しますか？",
         PromptIcon::Exclamation, true},
        {{PersonQuestionKind::kShred, "/home/u/memo.txt", "", false},
         "ファイルを裁断します｡よろしいですか？\r\n'/home/u/memo.txt'", PromptIcon::Question, false},
    };
    for (const Case& c : cases) {
        // The texts keep their own line ends byte for byte: the overwrite question has LF then CR,
        // while the hidden-name and shred questions have CR LF.
        const PromptMessage message = PersonQuestionMessage(c.question);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.caption, "確認") << c.text;
        EXPECT_EQ(message.icon, c.icon) << c.text;
        // personOnly is copied from the question into the message, so a standing answer may take
        // only those questions built with false.
        EXPECT_EQ(message.personOnly, c.personOnly) << c.text;
        // None of these messages declines by default, whatever its icon.
        EXPECT_FALSE(message.declineByDefault) << c.text;
    }
}

}  // namespace
}  // namespace orvekan
