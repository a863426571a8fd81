// Test-only view of the window system: the message boxes raised so far, an
// observer that sees each one as it is raised, and counts of live windows,
// queues and queued messages for leak and queue tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform::host {

struct Report {
    HWND owner;
    std::string caption;
    std::string text;
    // Whether it came up on screen: boxes are recorded only (and answered at
    // once) without a screen, and a run of identical boxes shows its first few.
    bool shown = false;
};

// The observer runs on the thread that raised the box, before WinMessageBox
// returns, one report at a time; null removes it. It must not raise a box.
void SetReportObserver(std::function<void(const Report&)> observer);
std::vector<Report> Reports();
void ClearReports();
// How many of the most recent reports Reports() keeps (at most 65536, the
// default). A host that takes every report through its observer sets 0, so
// that the record holds nothing however many boxes are raised.
void SetReportLogLimit(size_t limit);

struct WindowCounts {
    size_t windows;
    size_t queues;
};
WindowCounts QueryWindowCounts();

// Posted messages, and sends from other threads, waiting in a queue (0 for
// an unknown queue).
size_t QueuedMessageCount(HMQ hmq);
size_t WaitingSendCount(HMQ hmq);

}  // namespace platform::host
