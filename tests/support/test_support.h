// Helpers shared by the unit tests: temporary folders, whole-file reads and writes, and a
// scripted UserPrompt that records what it was asked.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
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

// Waits for the child `pid` and returns its exit status (-1 when it ended by a signal). A child
// still running after `limit` is killed and -2 returned, so a hang fails the test instead of
// stopping the whole suite.
int WaitGuarded(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60));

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
