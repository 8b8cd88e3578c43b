// One running instance at a time. The work files have fixed names in `ProgramDir`, so the
// desktop program holds this lock for its whole session and the command-line tool while it
// runs a pipeline. A second instance is told that another one is running and must not touch
// the work files.
#pragma once

#include <string>
#include <string_view>

namespace orvekan {

constexpr std::string_view kInstanceBusyMessage =
    "Orvekan は別の画面またはコマンドで実行中です。終了してから、もう一度実行してください。";

class InstanceLock {
public:
    enum class Result {
        Acquired,
        Busy,    // another instance holds it; show kInstanceBusyMessage
        Failed,  // the lock file cannot be opened or locked (`error` says why)
    };

    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();  // releases

    // Takes the exclusive lock on "orvekan.lock" in `programDir` without waiting. Taking it
    // again while held is a no-op that reports Acquired.
    Result TryAcquire(const std::string& programDir, std::string* error = nullptr);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

}  // namespace orvekan
