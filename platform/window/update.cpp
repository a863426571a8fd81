// Update areas live in the window records. Only windows that are showing get
// a WM_PAINT; one that is hidden keeps its area until it is shown (and a show
// invalidates it whole anyway).
#include "window/update.h"

#include <algorithm>
#include <utility>

#include "window/geometry.h"

namespace platform::window {
namespace {

// Clips rect, given in the window's own coordinates, to the window and merges what is left into
// its update area. With children set, the unclipped rect goes on down the tree, so an empty part
// here does not end the walk.
void Add(const WindowTable::Access& windows, Window& window, const graphics::Rect& rect, bool children,
         std::vector<HMQ>& wake) {
    const graphics::Rect part = graphics::Intersect(rect, Bounds(window));
    if (!part.IsEmpty()) {
        window.update = graphics::Union(window.update, part);
        // A queue goes in once however many of its windows are touched, so one invalidation wakes
        // it once.
        if (std::find(wake.begin(), wake.end(), window.queue) == wake.end()) wake.push_back(window.queue);
    }
    if (!children) return;
    for (HWND child : window.children) {
        // Moves rect into the child's coordinates: 10 to 50 across, for a child at x 30, becomes
        // -20 to 20. Handles in a children list must have a record, as the result is used
        // unchecked.
        Window* c = windows.Find(child);
        Add(windows, *c, graphics::Offset(rect, -c->x, -c->y), true, wake);
    }
}

// Depth first: a window before its children, siblings topmost first.
HWND FirstToPaint(const WindowTable::Access& windows, const std::vector<HWND>& level, HMQ hmq,
                  const MessageFilter& filter) {
    for (HWND hwnd : level) {
        const Window* w = windows.Find(hwnd);
        // Skips the whole subtree, so a visible child of a hidden window gets no WM_PAINT either.
        if ((w->style & WS_VISIBLE) == 0) continue;
        if (w->queue == hmq && !w->update.IsEmpty() &&
            filter.Matches(QMSG{hwnd, WM_PAINT, 0, 0, 0, POINTL{0, 0}}))
            return hwnd;
        // Reached also when this window has nothing to paint or belongs to another queue, since
        // its children may still qualify.
        if (const HWND found = FirstToPaint(windows, w->children, hmq, filter)) return found;
    }
    return 0;
}

}  // namespace

// For callers that already hold the table lock, which cannot be taken twice by one thread. It only
// collects the queues; the caller passes them to WakeQueues later. No rect means the whole window.
void InvalidateLocked(const WindowTable::Access& windows, HWND hwnd, std::optional<graphics::Rect> rect,
                      bool children, std::vector<HMQ>& wake) {
    Window* window = windows.Find(hwnd);
    if (window == nullptr) return;
    Add(windows, *window, rect.value_or(Bounds(*window)), children, wake);
}

bool Invalidate(HWND hwnd, std::optional<graphics::Rect> rect, bool children) {
    std::vector<HMQ> wake;
    {
        auto windows = Windows().Lock();
        if (windows.Find(hwnd) == nullptr) return false;
        InvalidateLocked(windows, hwnd, rect, children, wake);
    }
    // Runs after the inner scope has released the table lock.
    WakeQueues(wake);
    return true;
}

void WakeQueues(const std::vector<HMQ>& queues) {
    for (HMQ hmq : queues) {
        if (const auto queue = FindQueue(hmq)) queue->Source().Wake();
    }
}

graphics::Rect TakeUpdate(HWND hwnd) {
    auto windows = Windows().Lock();
    Window* window = windows.Find(hwnd);
    if (window == nullptr) return {};
    // Reads and clears under one lock, so an invalidation that comes later starts a new area and
    // is not lost.
    return std::exchange(window->update, graphics::Rect{});
}

// Leaves the update area as it is, so the same window is found again until TakeUpdate empties it.
// qmsg is written only when a window is found.
bool GeneratePaint(HMQ hmq, const MessageFilter& filter, QMSG& qmsg) {
    HWND hwnd;
    {
        auto windows = Windows().Lock();
        hwnd = FirstToPaint(windows, *windows.ChildrenOf(HWND_DESKTOP), hmq, filter);
    }
    if (hwnd == 0) return false;
    qmsg = QMSG{hwnd, WM_PAINT, 0, 0, MessageTime(), POINTL{0, 0}};
    return true;
}

bool HasPendingPaint(HMQ hmq) {
    auto windows = Windows().Lock();
    return FirstToPaint(windows, *windows.ChildrenOf(HWND_DESKTOP), hmq, MessageFilter{}) != 0;
}

}  // namespace platform::window
