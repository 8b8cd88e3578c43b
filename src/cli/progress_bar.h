// A one-line progress bar on standard error for long runs of `orvek encrypt` and `orvek decrypt`.
// It draws only when standard error is a terminal and the file is large, so that scripts and
// tests see clean output; the line is cleared again when the run ends.
#pragma once

#include <cstdint>
#include <string>

#include "engine/pipelines.h"

namespace orvekan::cli {

class ProgressBar {
public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // The context with this bar listening to the pipeline's progress (unchanged when standard
    // error is no terminal).
    PipelineContext Attach(const PipelineContext& context);

private:
    void Update(uint64_t done, uint64_t total);
    std::string label_;
    int shownPercent_ = -1;
    bool drawn_ = false;
};

}  // namespace orvekan::cli
