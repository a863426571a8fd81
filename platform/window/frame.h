// The frame window class (WC_FRAME): the top-level window that holds a menu
// bar, scroll bars and a client (WinCreateStdWindow), or a dialog's items.
// It paints what its children leave uncovered, lays them out when it is
// sized, and passes the client what the client acts on.
#pragma once

#include "platform/resource.h"
#include "platform/window.h"

namespace platform::window {

struct FrameState {
    ULONG createFlags = 0;
    const ACCELTABLEDEF* accelTable = nullptr;
};

MRESULT FrameProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Places FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL and FID_CLIENT, whichever
// the frame has.
void LayOutFrameChildren(HWND frame);

}  // namespace platform::window
