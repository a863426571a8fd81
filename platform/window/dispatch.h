// Message routing, in one place. A message for a window reaches its procedure
// on the window's own thread: a send from that thread is a direct call, a send
// from any other thread (with or without a queue) is carried across and
// waited for, and a post is queued on the window's queue.
#pragma once

#include "platform/window.h"

namespace platform::window {

// Calls the procedure of `hwnd` on the calling thread; 0 for a stale handle.
MRESULT CallProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Delivers on the window's thread and returns the procedure's answer; 0 for a
// stale handle or a window whose queue is gone.
MRESULT SendMessage(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Queues on the window's queue (hwnd 0: on the calling thread's own queue).
// False for a stale handle, a queue that is gone or full.
bool PostMessage(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Default processing of the messages a window procedure passes on.
MRESULT DefaultProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform::window
