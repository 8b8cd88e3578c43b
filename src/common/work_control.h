// How a caller follows and stops a long piece of work (packing, extraction, a pipeline run):
// a stop flag the work looks at between buffers, and a progress report in bytes. Both optional.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace orvekan {

struct WorkControl {
    // Set by another thread to ask the work to stop; the work gives up at its next buffer,
    // leaving nothing of what it would have written.
    const std::atomic<bool>* cancel = nullptr;
    // Bytes done of bytes total for the work at hand; called from the working thread.
    std::function<void(uint64_t done, uint64_t total)> progress;

    bool Cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
    void Report(uint64_t done, uint64_t total) const {
        if (progress) progress(done, total);
    }
};

}  // namespace orvekan
