// Message boxes: the record of every box raised, the runs of identical boxes
// on screen, and presenting. Every box is recorded as a report first, in the
// order the calls were made from whatever threads, and shown to the observer
// (tools print them); the record keeps the most recent kMaxReports, or fewer
// where a host has set a lower limit. Then a presenter answers it. The
// default presenter answers MBID_OK at once on the calling thread, from any
// thread, which is all the headless tools and tests need. A presenter that
// puts boxes on screen runs each box on its owner's thread and makes the
// caller wait for the answer inside a kernel::SafeWait (kernel/suspension.h),
// so that a decoder thread blocked on its box counts as stopped.
//
// Of a run of identical boxes on screen only the first few come up, so that a
// damaged file cannot bury the user under thousands of them. A box with the
// same owner, caption and text as the one the thread raised right before it
// continues that one's run: the first kShownPerRun boxes of a run are shown,
// the rest are answered at once and counted, and when the run is over one
// more box says how many there were. A run is over when the thread raises a
// different box, or posts a message or looks for one (a decoder thread
// finishing its file, a window thread going back to its loop, not in the
// middle of the work of one message). Runs are kept per thread so that where
// a run ends never depends on how two threads happen to interleave. Every
// box is still reported; only the screen is spared.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/window.h"
#include "platform/window.h"

namespace platform::window {

inline constexpr size_t kMaxReports = 65536;

// Records `report` and shows it to the observer before returning; reports
// reach the observer one at a time, in the order they are recorded. The
// observer must not raise a message box itself.
void RecordReport(const host::Report& report);

inline constexpr std::size_t kShownPerRun = 3;

struct RunSummary {
    HWND owner = 0;
    std::string caption;
    std::string text;        // the repeated text
    std::size_t unshown = 0;  // boxes of the run that were answered unseen
};

// The text of the box that closes a run.
std::string RunSummaryText(const RunSummary& summary);

// Pure bookkeeping of one thread's run: the caller presents.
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
    HWND owner_ = 0;
    std::string caption_;
    std::string text_;
    std::size_t length_ = 0;
};

struct MessageBoxRequest {
    HWND parent = 0;
    HWND owner = 0;
    std::string text;
    std::string caption;
    USHORT id = 0;
    USHORT style = 0;
};

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Runs on the thread that called WinMessageBox; returns an MBID_ value.
    virtual USHORT Present(const MessageBoxRequest& request) = 0;
    // Whether Present would put this box on screen.
    virtual bool Shows(const MessageBoxRequest& request) const = 0;
};

// Null restores the default presenter.
void InstallMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter);

// WinMessageBox after its handles have been checked.
USHORT RunMessageBox(const MessageBoxRequest& request);

// The calling thread posts or looks for a message: its run of boxes is over,
// and its summary box (if any) comes up now, before it goes on. Nothing
// happens while the thread is inside a box of its own.
void EndReportRun();

}  // namespace platform::window
