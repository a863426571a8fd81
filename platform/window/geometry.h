// Where windows are: a window's rectangle on its top-level window's surface
// and on the desktop, the parts of it that may be drawn (its rectangle within
// every ancestor's, less its visible children and the visible siblings above
// it and above each ancestor), and the window under a point. All of it reads
// the window table, whose lock the caller holds.
#pragma once

#include <memory>
#include <vector>

#include "graphics/rect.h"
#include "window/window_table.h"

namespace platform::window {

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
