// The one seam through which the program asks or tells the person at the keyboard.
//
// The front ends ask and tell through a UserPrompt, the engine's own questions (shred this
// file? overwrite that one?) included, once messages/person_question_texts.h has worded them.
// The desktop program answers with message boxes, the command-line tool on the terminal, and
// the tests with a script that records what was asked.
#pragma once

#include <string>

namespace orvekan {

enum class PromptIcon { None, Information, Question, Exclamation, Error };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptMessage {
    std::string text;     // UTF-8
    std::string caption;  // "エラー", "注意", "確認", ...
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    // Only the person may answer: a standing answer ("-y", a caller that has already asked
    // about something else) does not cover this question and counts as "no".
    bool personOnly = false;
    // The careful answer (Cancel or No) is the button Enter presses, for questions whose first
    // answer should take a deliberate choice.
    bool declineByDefault = false;
};

// The careful answer to a question: Cancel or No.
inline PromptAnswer DeclineAnswer(PromptButtons buttons) {
    return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel ? PromptAnswer::No
                                                                                    : PromptAnswer::Cancel;
}

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    virtual PromptAnswer Show(const PromptMessage& message) = 0;
};

// Answers every question with the given answer and shows nothing. For scripts ("-y") and for
// callers that have already asked. A question only the person may answer is declined.
class FixedAnswerPrompt : public UserPrompt {
public:
    explicit FixedAnswerPrompt(PromptAnswer answer) : answer_(answer) {}
    PromptAnswer Show(const PromptMessage& message) override {
        return message.personOnly ? DeclineAnswer(message.buttons) : answer_;
    }

private:
    PromptAnswer answer_;
};

}  // namespace orvekan
