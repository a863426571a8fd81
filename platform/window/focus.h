// The keyboard focus, the active top-level window and the mouse capture,
// process-wide (there is one desktop). Changes send WM_ACTIVATE and
// WM_SETFOCUS, always after the state itself has changed and outside every
// lock, so the procedures that hear of them may query and change it again.
#pragma once

#include <vector>

#include "display/display.h"
#include "platform/window.h"

namespace platform::window {

HWND FocusWindow();
HWND ActiveWindow();
// The explicit capture, else the window holding the implicit one.
HWND CaptureWindow();

// 0 clears the focus. Activates the new focus's top-level window first
// (a PopupMenu's excepted). False for a stale handle.
bool SetFocus(HWND hwnd);

// Makes `top` the active window; with `giveFocus`, a focus outside it moves
// to the window inside it that had it last, or else its client or itself.
void Activate(HWND top, bool giveFocus);

// Explicit capture; 0 releases it. False for a stale handle.
bool SetCapture(HWND hwnd);
void SetImplicitCapture(HWND hwnd);

// Whether a native focus change is the display's echo of an activation
// asked for here (and then forgets it, with any older one still waiting).
bool TakeFocusEcho(display::WindowId native);

// Raises the active window's native window and gives it the native focus
// again, after a click or the window manager put them on a window that cannot
// take input (a frame under its modal dialog).
void ReassertActive();

// Windows that are gone or hidden: whatever state named one of them is
// cleared, and when the active window was among them, activation goes to a
// successor (its owner's top-level window, else the topmost showing one).
void WindowsGone(const std::vector<HWND>& gone, HWND goneOwner);
void TopLevelHidden(HWND top);

}  // namespace platform::window
