// The frame window class (WC_FRAME): the top-level window that holds a menu
// bar, scroll bars and a client (WinCreateStdWindow), or a dialog's items.
// It paints what its children leave uncovered, lays them out when it is
// sized, and passes the client what the client acts on. Its layout puts the
// menu bar across the top, the vertical scroll bar at the right below it, the
// horizontal one along the bottom, the client in the rest, and the corner
// between the two scroll bars left to the frame; that part is pure, so
// painting and tests share it.
#pragma once

#include "graphics/rect.h"
#include "platform/resource.h"
#include "platform/window.h"

namespace platform::window {

struct FrameParts {
    bool menu = false;
    bool vertScroll = false;
    bool horzScroll = false;
};

struct FrameLayout {
    graphics::Rect menu{};
    graphics::Rect vertScroll{};
    graphics::Rect horzScroll{};
    graphics::Rect client{};
    graphics::Rect corner{};
};

// Frame coordinates; in a frame too small for them the parts shrink to
// nothing rather than overlap or turn negative.
FrameLayout LayOutFrame(int32_t cx, int32_t cy, FrameParts parts, int32_t menuHeight, int32_t thickness);

struct FrameState {
    ULONG createFlags = 0;
    const ACCELTABLEDEF* accelTable = nullptr;
};

MRESULT FrameProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Places FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL and FID_CLIENT, whichever
// the frame has.
void LayOutFrameChildren(HWND frame);

}  // namespace platform::window
