// Input routing: the display's events become the messages of the window
// system, on the input queue's thread, one event at a time and only while
// that queue has nothing posted (so type-ahead reaches whatever has the focus
// by then). Keys go to the focus window after the active frame's key hooks,
// mouse messages to the capture window or the window under the pointer, and
// the native window manager's requests to the top-level window concerned.
#pragma once

#include "display/display.h"
#include "platform/window.h"

namespace platform::window {

// The loop hook.
void PumpInput(HMQ hmq);

// One event, as PumpInput hands it on.
void RouteEvent(const display::InputEvent& event);

// A top-level window has just been enabled: a close request kept for it
// while it was disabled becomes its WM_CLOSE now.
void PostKeptClose(HWND hwnd);

}  // namespace platform::window
