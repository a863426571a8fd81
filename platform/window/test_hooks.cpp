// Test-only counts of the window system's tables (platform/host/window.h).
#include "platform/host/window.h"
#include "window/queue.h"
#include "window/window_table.h"

namespace platform::host {

// Each count is read under its own table's or queue's lock, so the two window counts may come from
// different moments; a handle that finds no queue counts as 0.
WindowCounts QueryWindowCounts() {
    const size_t windows = window::Windows().Lock().Count();
    return WindowCounts{windows, window::QueueCount()};
}

size_t QueuedMessageCount(HMQ hmq) {
    const auto queue = window::FindQueue(hmq);
    return queue == nullptr ? 0 : queue->PostedCount();
}

size_t WaitingSendCount(HMQ hmq) {
    const auto queue = window::FindQueue(hmq);
    return queue == nullptr ? 0 : queue->SendCount();
}

}  // namespace platform::host
