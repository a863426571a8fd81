// The frame's procedure. Commands, menu initialisation, scroll notifications,
// WM_MINMAXFRAME, WM_CLOSE and keys go on to the client, which is where the
// program acts on them; a frame without a client treats them by default.
#include "window/frame.h"

#include <array>

#include "window/control.h"
#include "window/dispatch.h"
#include "window/frame_layout.h"

namespace platform::window {
namespace {

constexpr std::array<USHORT, 9> kForClient{WM_COMMAND, WM_INITMENU, WM_VSCROLL, WM_HSCROLL, WM_CONTROL,
                                           WM_HELP,    WM_MINMAXFRAME, WM_CLOSE, WM_CHAR};

}  // namespace

void LayOutFrameChildren(HWND frame) {
    const HWND menu = WinWindowFromID(frame, FID_MENU);
    const HWND vert = WinWindowFromID(frame, FID_VERTSCROLL);
    const HWND horz = WinWindowFromID(frame, FID_HORZSCROLL);
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    RECTL rect{};
    if (!WinQueryWindowRect(frame, &rect)) return;
    const FrameLayout layout = LayOutFrame(rect.xRight, rect.yTop, {menu != 0, vert != 0, horz != 0},
                                           look::MenuBarHeight(), look::kScrollBarThickness);
    const auto place = [](HWND hwnd, const graphics::Rect& r) {
        if (hwnd == 0) return;
        WinSetWindowPos(hwnd, 0, static_cast<SHORT>(r.left), static_cast<SHORT>(r.bottom),
                        static_cast<SHORT>(r.Width()), static_cast<SHORT>(r.Height()), SWP_MOVE | SWP_SIZE);
    };
    place(menu, layout.menu);
    place(vert, layout.vertScroll);
    place(horz, layout.horzScroll);
    place(client, layout.client);
}

MRESULT FrameProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SIZE:
        LayOutFrameChildren(hwnd);
        return 0;
    case WM_PAINT:
        Paint(hwnd, [](Canvas& canvas) { canvas.Fill(canvas.Bounds(), look::kFace); });
        return 0;
    default: break;
    }
    for (const USHORT forClient : kForClient) {
        if (msg != forClient) continue;
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return SendMessage(client, msg, mp1, mp2);
        break;
    }
    return DefaultProcedure(hwnd, msg, mp1, mp2);
}

const ACCELTABLEDEF* FrameAccelTable(HWND frame) {
    const auto state = ControlState<FrameState>(frame);
    return state == nullptr ? nullptr : state->accelTable;
}

}  // namespace platform::window
