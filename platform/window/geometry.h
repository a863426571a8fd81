// Where windows are: a window's rectangle on its top-level window's surface
// and on the desktop, the parts of it that may be drawn (its rectangle within
// every ancestor's, less its visible children and the visible siblings above
// it and above each ancestor), and the window under a point. All of that
// reads the window table, whose lock the caller holds. Beneath it, the pure
// rectangle work: subtracting a rectangle from a list, and planning a scroll.
#pragma once

#include <memory>
#include <vector>

#include "graphics/rect.h"
#include "window/window_table.h"

namespace platform::window {

// The parts of `from` outside `hole`, as non-overlapping rectangles; a
// rectangle that `hole` cuts falls into at most four.
std::vector<graphics::Rect> Subtract(const std::vector<graphics::Rect>& from, const graphics::Rect& hole);

// Which pels of an area stay in it when its contents move by (dx, dy) (a
// positive dy moves them up, a positive dx right), and the rectangle they
// uncover.
struct ScrollPlan {
    graphics::Rect kept{};       // where moved pels land, inside the area
    graphics::Rect uncovered{};  // the bounding rectangle of what no moved pel covers
};

// A step as large as the area or larger keeps nothing and uncovers all of it;
// with both dx and dy the two strips are joined into their bounding rectangle.
ScrollPlan PlanScroll(const graphics::Rect& area, int32_t dx, int32_t dy);

struct Placement {
    HWND top = 0;
    std::shared_ptr<TopLevel> topLevel;
    graphics::Rect window{};  // on the top-level window's surface
    std::vector<graphics::Rect> visible;  // surface coordinates
};

// False for a stale handle or a window not under the desktop.
bool Place(const WindowTable::Access& windows, HWND hwnd, Placement& placement);

// The window's offset from its top-level window's lower-left corner.
bool OffsetInTopLevel(const WindowTable::Access& windows, HWND hwnd, HWND& top, graphics::Point& offset);

// Desktop coordinates; for HWND_DESKTOP the desktop. Empty for a stale
// handle or a window under HWND_OBJECT.
graphics::Rect DesktopRect(const WindowTable::Access& windows, HWND hwnd);

HWND TopLevelWindow(const WindowTable::Access& windows, HWND hwnd);
bool Showing(const WindowTable::Access& windows, HWND hwnd);
bool EnabledForInput(const WindowTable::Access& windows, HWND hwnd);

// The deepest visible window of `top`'s tree under `point` (top-level
// coordinates), `top` itself when no child is; 0 when the point is outside.
HWND WindowAt(const WindowTable::Access& windows, HWND top, graphics::Point point);

inline graphics::Rect Bounds(const Window& window) { return {0, 0, window.cx, window.cy}; }

}  // namespace platform::window
