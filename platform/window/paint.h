// Painting inside the window system: update areas, what each window still has
// to paint (one rectangle, window coordinates), and the WM_PAINT that a
// message loop makes from them once it has nothing posted left.
#pragma once

#include <optional>
#include <vector>

#include "graphics/rect.h"
#include "window/queue.h"
#include "window/window_table.h"

namespace platform::window {

// Adds `rect` (the whole window when empty optional) to the window's update
// area, and with `children` the same part of every descendant's. The queues
// that got something to paint are added to *wake (once each).
void InvalidateLocked(const WindowTable::Access& windows, HWND hwnd, std::optional<graphics::Rect> rect,
                      bool children, std::vector<HMQ>& wake);
// The same, taking the lock and waking the queues; false for a stale handle.
bool Invalidate(HWND hwnd, std::optional<graphics::Rect> rect, bool children);
void WakeQueues(const std::vector<HMQ>& queues);

// Returns the window's update area and clears it.
graphics::Rect TakeUpdate(HWND hwnd);

// The loop hook: a WM_PAINT for the first showing window of `hmq` (parents
// before children, topmost first) that has something to paint and that
// `filter` lets through.
bool GeneratePaint(HMQ hmq, const MessageFilter& filter, QMSG& qmsg);

// Whether a showing window of `hmq` has something to paint.
bool HasPendingPaint(HMQ hmq);

}  // namespace platform::window
