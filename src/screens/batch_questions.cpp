/*
 * Routes each prompt of a batch run. Plain reports go to the seam unchanged; questions get a
 * position label, an optional answer for the rest of the run and a stop button. Show hands any
 * call from another thread to home_'s thread with a blocking queued call, so Ask and its state are
 * touched only on that thread. StartFile and FileDone keep the counts that are shown and reported.
 */
#include "screens/batch_questions.h"

#include <QThread>
#include <utility>

#include "screens/ui_seam.h"

namespace orvekan {
namespace {

// Any button set other than a lone OK counts as a question.
bool IsQuestion(PromptButtons buttons) { return buttons != PromptButtons::Ok; }

PromptAnswer Affirmative(PromptButtons buttons) {
    // OK/cancel questions are affirmed with Ok, and every other question with Yes.
    return buttons == PromptButtons::OkCancel ? PromptAnswer::Ok : PromptAnswer::Yes;
}

// The same question about another file reads the same once the quoted names are left out.
std::string QuestionKind(const PromptMessage& message) {
    // Text between single quotes is dropped, and the caption and button set are part of the key.
    // So one question about 'a.txt' and the same question about 'b.txt' share a kind, and one
    // answer for the rest covers both.
    std::string kind;
    bool quoted = false;
    for (char c : message.text) {
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted) kind += c;
    }
    return message.caption + '\n' + std::to_string(static_cast<int>(message.buttons)) + '\n' + kind;
}

}  // namespace

BatchQuestions::BatchQuestions(UiSeam& seam, std::string allCaption)
    : seam_(seam), allCaption_(std::move(allCaption)) {}

void BatchQuestions::StartFile(size_t number, size_t count) {
    current_ = number;
    count_ = count;
    // `done_` counts the files before this one; a number of 0 gives 0 rather than wrapping below
    // zero.
    done_ = number > 0 ? number - 1 : 0;
}

PromptAnswer BatchQuestions::Show(const PromptMessage& message) {
    if (QThread::currentThread() == home_.thread()) return Ask(message);
    // The answer is preset to a decline, which is what comes back if the queued call does not run.
    PromptAnswer answer = DeclineAnswer(message.buttons);
    QMetaObject::invokeMethod(
        &home_, [&] { answer = Ask(message); }, Qt::BlockingQueuedConnection);
    return answer;
}

PromptAnswer BatchQuestions::Ask(const PromptMessage& message) {
    if (!IsQuestion(message.buttons)) return seam_.Show(message);
    // After a stop, every question is declined without being shown.
    if (stopped_) return DeclineAnswer(message.buttons);
    // Only the person may answer such a question: no answer for the rest covers it.
    const std::string kind = QuestionKind(message);
    if (!message.personOnly && answeredForAll_.count(kind)) return Affirmative(message.buttons);

    ChoiceQuestion question{message, std::to_string(current_) + " / " + std::to_string(count_), {}, -1};
    int allButton = -1;
    if (!message.personOnly) {
        allButton = static_cast<int>(question.extraButtons.size());
        question.extraButtons.push_back(!allCaption_.empty() ? allCaption_
                                        : message.buttons == PromptButtons::OkCancel
                                            ? "以降すべてOK"
                                            : "以降すべてはい");
    }
    // The stop button is always the last extra, and escapeExtra points at it, so Escape and the
    // close box also stop the run.
    question.escapeExtra = static_cast<int>(question.extraButtons.size());
    question.extraButtons.push_back(kStopCaption);

    const Choice choice = seam_.Choose(question);
    // A negative extra means one of the message's own buttons was pressed.
    if (choice.extra < 0) return choice.answer;
    if (choice.extra == allButton) {
        answeredForAll_.insert(kind);
        return Affirmative(message.buttons);
    }
    // The only extra left is the stop button.
    stopped_ = true;
    return DeclineAnswer(message.buttons);
}

}  // namespace orvekan
