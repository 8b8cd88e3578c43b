// One running instance at a time in `ProgramDir`. The desktop program holds this lock for its
// whole session: it writes the settings and the address book back when it ends, and its mail
// editor keeps work files with fixed names there, so two sessions would overwrite each other.
// The command-line tool holds it while it runs a pipeline, and only while holding it sweeps
// what earlier versions left in the folder. A second instance is told that another one is
// running.
#pragma once

#include <string>

namespace orvekan {

class InstanceLock {
public:
    enum class Result {
        Acquired,
        Busy,    // another instance holds it (messages/store_messages.h: kInstanceBusyMessage)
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
