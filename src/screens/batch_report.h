// What became of each file of a run, told to the person at its end: which files are done, which
// failed and why, and which a stop left untouched. The text can be copied from the message.
#pragma once

#include <string>
#include <vector>

#include "common/user_prompt.h"

namespace orvekan {

class BatchReport {
public:
    enum class Outcome { kDone, kFailed, kNotRun };
    struct Entry {
        std::string path;
        Outcome outcome;
        std::string reason;  // for a failure: the first line of the message shown
    };

    void Done(const std::string& path) { entries_.push_back({path, Outcome::kDone, {}}); }
    void Failed(const std::string& path, const std::string& reason) {
        entries_.push_back({path, Outcome::kFailed, reason});
    }
    void NotRun(const std::string& path) { entries_.push_back({path, Outcome::kNotRun, {}}); }
    void SetStopped() { stopped_ = true; }

    bool Stopped() const { return stopped_; }
    int Count(Outcome outcome) const;
    const std::vector<Entry>& Entries() const { return entries_; }

    // The closing message of a run of `work` ("暗号化", "復号化").
    PromptMessage Summary(const std::string& work) const;

private:
    std::vector<Entry> entries_;
    bool stopped_ = false;
};

// `now` less one occurrence of each of `taken`: what a batch list holds after a run took some of
// its files, with the files added while the run went on kept.
std::vector<std::string> WithoutTaken(const std::vector<std::string>& now,
                                      const std::vector<std::string>& taken);

// The message for a start while a run goes on.
PromptMessage RunGoingOnMessage();

// Passes every message on and keeps the first line of the last error or warning shown, so that
// a run can name the reason a file failed in its closing report.
class RecordingPrompt : public UserPrompt {
public:
    explicit RecordingPrompt(UserPrompt& inner) : inner_(inner) {}
    PromptAnswer Show(const PromptMessage& message) override;
    // The reason kept since the last call, and forgets it.
    std::string TakeReason();

private:
    UserPrompt& inner_;
    std::string reason_;
};

}  // namespace orvekan
