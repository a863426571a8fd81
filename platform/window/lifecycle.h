// Creating and destroying windows. A window belongs to the thread that
// created it, which must have a queue; a child window belongs to its parent's
// thread. WM_CREATE reaches the new window inside the creation, when its
// parent, owner, id and place are already queryable; a nonzero answer aborts
// the creation. Destruction sends WM_DESTROY parent first, then down the tree
// in z-order (topmost child first), while every handle of the tree is still
// valid; then the whole tree goes at once and its posted messages with it.
#pragma once

#include "display/display.h"
#include "platform/window.h"

namespace platform::window {

// A child of the desktop is a top-level window of `kind`, with a surface of
// its own; the display is opened for the first one.
HWND CreateWindow(const CREATESTRUCT& create, display::WindowKind kind = display::WindowKind::Frame);

// Only on the window's own thread. A window already being destroyed is left
// to that destruction (true, nothing done twice).
bool DestroyWindow(HWND hwnd);

// Destroys every window of the queue `hmq` (the calling thread's).
void DestroyQueueWindows(HMQ hmq);

}  // namespace platform::window
