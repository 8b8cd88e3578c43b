// The questions of a run over many files. Each per-file question keeps its text and its own
// buttons, shows where the run stands ("3 / 500"), and adds two ways out: an answer for the rest
// of the run ("すべて裁断", "以降すべてはい") and "中止", which stops the run at the file at hand.
// Escape and the close box stop the run too. Messages that only report pass through unchanged.
//
// May be asked from a worker thread: the question is then shown from the thread the object
// was made on, which waits for the answer.
#pragma once

#include <QObject>
#include <cstddef>
#include <set>
#include <string>

#include "common/user_prompt.h"

namespace orvekan {

class UiSeam;

class BatchQuestions : public UserPrompt {
public:
    // `allCaption` names the answer for the rest of the run; empty: "以降すべてはい" for a
    // yes/no question and "以降すべてOK" for an OK/cancel one.
    explicit BatchQuestions(UiSeam& seam, std::string allCaption = {});

    // The run comes to file `number` (from 1) of `count`; the files before it are done.
    void StartFile(size_t number, size_t count);
    // The file at hand is done as well.
    void FileDone() { done_ = current_; }
    // Stops the run: every question from now on is declined without being shown.
    void Stop() { stopped_ = true; }

    bool Stopped() const { return stopped_; }
    // How many files of the run are done; a stopped run keeps the others.
    size_t Done() const { return done_; }

    PromptAnswer Show(const PromptMessage& message) override;

    static constexpr const char* kStopCaption = "中止";

private:
    PromptAnswer Ask(const PromptMessage& message);

    UiSeam& seam_;
    std::string allCaption_;
    QObject home_;  // on the thread that shows the questions
    size_t current_ = 0;
    size_t count_ = 0;
    size_t done_ = 0;
    bool stopped_ = false;
    // The questions answered for the rest of the run, by their text without the quoted names.
    std::set<std::string> answeredForAll_;
};

}  // namespace orvekan
