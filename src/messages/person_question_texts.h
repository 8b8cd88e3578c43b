// The engine's questions (settling an output, shredding a file) in words, and the bridge that
// shows them through a UserPrompt: the command-line tool's terminal, the windows' message boxes,
// a batch's questions, or a test's script all answer them the same way.
#pragma once

#include "common/user_prompt.h"
#include "engine/person_questions.h"

namespace orvekan {

// The question as the person sees it: text, caption, icon and buttons.
PromptMessage PersonQuestionMessage(const PersonQuestion& question);

// Asks each question through `prompt`. Agreeing is the question's own first answer, OK or Yes
// by its buttons; any other answer (a "Yes" to an OK/Cancel question included) declines.
class PromptedQuestions : public PersonQuestions {
public:
    explicit PromptedQuestions(UserPrompt& prompt) : prompt_(prompt) {}
    bool Ask(const PersonQuestion& question) override;

private:
    UserPrompt& prompt_;
};

}  // namespace orvekan
