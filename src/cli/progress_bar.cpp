/*
 * Draws a progress bar on standard error. Attach copies the pipeline context and, only when
 * standard error is a terminal, adds a callback to Update that captures this, so the bar must
 * outlive the returned context. Update skips totals under 4 MiB and redraws over the same line
 * only when the whole percent changes. The destructor clears that line if anything was drawn.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <cstdio>

#include "common/file_name.h"

namespace orvekan::cli {
namespace {

// Smaller files are done before a bar could tell anything.
constexpr uint64_t kLargeFile = 4 * 1024 * 1024;
constexpr int kBarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(std::string label) : label_(PathName(label)) {}

ProgressBar::~ProgressBar() {
    if (drawn_) std::fputs("\r\033[K", stderr);
}

PipelineContext ProgressBar::Attach(const PipelineContext& context) {
    PipelineContext attached = context;
    if (::isatty(STDERR_FILENO)) {
        attached.progress = [this](uint64_t done, uint64_t total) { Update(done, total); };
    }
    return attached;
}

void ProgressBar::Update(uint64_t done, uint64_t total) {
    if (total < kLargeFile) return;
    // For example, done 3 MiB of total 8 MiB gives 37 percent, and 37 * 30 / 100 fills 11 of the
    // 30 cells.
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", label_.c_str(), std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, '.').c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace orvekan::cli
