// The bookkeeping of runs of identical boxes (report_runs.h).
#include "window/report_runs.h"

namespace platform::window {

// Counts identical boxes raised in a row: Next extends or restarts the run, and both Next and End
// finish it through Close, which gives a summary only when boxes went unseen.
std::string RunSummaryText(const RunSummary& summary) {
    return summary.text + "\n\n" + std::to_string(summary.unshown) +
           (summary.unshown == 1 ? " more message like this one was" : " more messages like this one were") +
           " not shown.";
}

ReportRuns::Step ReportRuns::Next(HWND owner, std::string_view caption, std::string_view text) {
    Step step;
    if (length_ == 0 || owner != owner_ || caption != caption_ || text != text_) {
        // Must precede the assignments below, because the summary copies the old owner, caption
        // and text.
        step.endedRun = Close();
        owner_ = owner;
        caption_ = caption;
        text_ = text;
    }
    ++length_;
    step.show = length_ <= kShownPerRun;
    return step;
}

std::optional<RunSummary> ReportRuns::End() { return Close(); }

std::optional<RunSummary> ReportRuns::Close() {
    std::optional<RunSummary> summary;
    // With kShownPerRun at 3, a run of 5 reports 2 unshown and a run of 3 reports nothing.
    if (length_ > kShownPerRun) summary = RunSummary{owner_, caption_, text_, length_ - kShownPerRun};
    length_ = 0;
    caption_.clear();
    text_.clear();
    return summary;
}

}  // namespace platform::window
