// Keeping the display in step with the window tree: the display is opened for
// the first top-level window, each top-level window gets its native window
// when first shown, and every change of a window's place, size, visibility,
// enabled state or text invalidates what it changes on screen and reaches
// the native window. The window calls (creation, WinShowWindow,
// WinSetWindowPos, ...) call these after they let go of the window table.
#pragma once

#include <memory>
#include <vector>

#include "display/display.h"
#include "graphics/rect.h"
#include "platform/window.h"

namespace platform::window {

struct Window;

// The display, opened on first use by the calling thread, whose queue then
// takes the display's input. Without a display to open the process ends,
// saying why on stderr: a program whose windows cannot appear cannot run.
display::Display* EnsureDisplay();

// The queue that takes the display's input (0 before the display is open).
HMQ InputQueue();

void WindowCreated(HWND hwnd);
void WindowShown(HWND hwnd, bool visible);
// `before` is the window's rectangle in its parent before the change.
void WindowPlaced(HWND hwnd, const graphics::Rect& before, bool sized);
void WindowTextChanged(HWND hwnd);
void WindowEnabledChanged(HWND hwnd);
// The records of a tree just taken out of the table, its root first.
void WindowsRemoved(const std::vector<std::shared_ptr<Window>>& records);

}  // namespace platform::window
