// Runs of identical message boxes on screen, one thread's at a time. A box
// with the same owner, caption and text as the one the thread raised right
// before it continues that one's run: the first kShownPerRun boxes of a run
// are shown, the rest are answered at once and counted, and when the run is
// over one more box says how many there were. A run is over when the thread
// raises a different box, or posts a message or looks for one (a decoder
// thread finishing its file, a window thread going back to its loop, not in
// the middle of the work of one message). Runs are kept per thread so that
// where a run ends never depends on how two threads happen to interleave.
// Every box is still reported (reports.h); only the screen is spared. Pure
// bookkeeping: the caller presents.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace platform::window {

inline constexpr std::size_t kShownPerRun = 3;

struct RunSummary {
    HWND owner = 0;
    std::string caption;
    std::string text;        // the repeated text
    std::size_t unshown = 0;  // boxes of the run that were answered unseen
};

// The text of the box that closes a run.
std::string RunSummaryText(const RunSummary& summary);

class ReportRuns {
public:
    struct Step {
        bool show = true;
        std::optional<RunSummary> endedRun;  // to be shown first: the run this box ended
    };

    Step Next(HWND owner, std::string_view caption, std::string_view text);

    // The thread has done something other than raise a box: its run is over.
    // Gives the summary to show when boxes of it went unseen.
    std::optional<RunSummary> End();

    bool Open() const { return length_ != 0; }

private:
    std::optional<RunSummary> Close();

    HWND owner_ = 0;
    std::string caption_;
    std::string text_;
    std::size_t length_ = 0;
};

}  // namespace platform::window
