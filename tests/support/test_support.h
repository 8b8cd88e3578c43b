// Helpers shared by the unit tests: temporary folders, whole-file reads and writes, and a
// scripted UserPrompt that records what it was asked.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/user_prompt.h"

namespace orvekan::testing {

// A fresh folder under the system's temporary directory, removed with its content at the end.
// The path ends in "/".
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::string RandomBytes(size_t n, uint32_t seed);
std::string FixturePath(const std::string& name);
// Whether anything is at `path` (a link counts by what it points at).
bool Exists(const std::string& path);
// The names in a folder, sorted, "." and ".." aside; none for a folder that cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

// Waits for the child `pid` and returns its exit status (-1 when it ended by a signal). A child
// still running after `limit` is killed and -2 returned, so a hang fails the test instead of
// stopping the whole suite.
int WaitGuarded(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60));

// A parameterised test's name made from its case's description, so that a failure names the
// case and `ctest -R` can pick it: "Check10= is not Check1=" -> "Check10IsNotCheck1". ASCII
// letters and digits are kept and every word is capitalised; anything else separates words.
std::string CaseName(std::string_view description);

// The name generator for INSTANTIATE_TEST_SUITE_P over cases that carry a `what` description.
struct NameFromWhat {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return CaseName(info.param.what);
    }
};

// Answers questions from a queue (default: Ok/Yes when the queue is empty, which a test can
// forbid) and records every message shown.
class ScriptedPrompt : public UserPrompt {
public:
    PromptAnswer Show(const PromptMessage& message) override;
    void Queue(PromptAnswer answer) { answers_.push_back(answer); }
    const std::vector<PromptMessage>& shown() const { return shown_; }
    bool allowDefault = true;

private:
    std::deque<PromptAnswer> answers_;
    std::vector<PromptMessage> shown_;
};

}  // namespace orvekan::testing
