// Message boxes. Every box is recorded as a report first (see reports.h);
// then a presenter answers it. The default presenter answers MBID_OK at once
// on the calling thread, from any thread, which is all the headless tools
// and tests need. A presenter that puts boxes on screen runs each box on its
// owner's thread and makes the caller wait for the answer inside a
// kernel::SafeWait (kernel/suspension.h), so that a decoder thread blocked on
// its box counts as stopped. Of a run of identical boxes on screen only the
// first few come up (report_runs.h), so that a damaged file cannot bury the
// user under thousands of them.
#pragma once

#include <memory>
#include <string>

#include "platform/window.h"

namespace platform::window {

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

// The calling thread posts or looks for a message: its run of boxes is over, and its summary box (if any) comes up now, before it goes on.
// Nothing happens while the thread is inside a box of its own.
void EndReportRun();

}  // namespace platform::window
