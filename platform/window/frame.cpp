// The frame: its layout, its procedure and WinCreateStdWindow. Commands, menu
// initialisation, scroll notifications, WM_MINMAXFRAME, WM_CLOSE and keys go
// on to the client, which is where the program acts on them; a frame without
// a client treats them by default. WinCreateStdWindow puts the menu, the
// scroll bars and the accelerator table and icon in place, and lays them out,
// before the client is created, so that the client's WM_CREATE can reach the
// menu through its parent; the frame is shown last.
#include "window/frame.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/anchor.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "window/classes.h"
#include "window/control.h"
#include "window/dispatch.h"
#include "window/display_sync.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

// A frame keeps no handles of its controls: they are looked up by id at each use, so layout and
// forwarding work with whichever exist at that moment. LayOutFrame turns sizes into rectangles;
// LayOutFrameChildren applies them on WM_SIZE and during creation, and WinCreateStdWindow also
// calls it directly for the client's first rectangle. Creation finds the resources, then makes the
// frame, its state, the controls and the client, and a failure on the way ends in Fail. The
// FrameState it attaches is what FrameAccelTable reads later.
constexpr std::array<USHORT, 9> kForClient{WM_COMMAND, WM_INITMENU, WM_VSCROLL, WM_HSCROLL, WM_CONTROL,
                                           WM_HELP,    WM_MINMAXFRAME, WM_CLOSE, WM_CHAR};

// FCF_SHELLPOSITION: three quarters of the desktop, at most 960 by 720,
// a sixteenth of the desktop in from its top-left corner.
graphics::Rect ShellPosition() {
    const SIZEL desktop = Windows().Lock().DesktopSize();
    const int32_t cx = std::min<int32_t>(desktop.cx * 3 / 4, 960);
    const int32_t cy = std::min<int32_t>(desktop.cy * 3 / 4, 720);
    const int32_t x = desktop.cx / 16;
    const int32_t top = desktop.cy - desktop.cy / 16;
    // Coordinates grow upwards, so the offset is taken from the top edge. A desktop of 1920 by
    // 1080 gives cx 960, cy 720, x 120 and top 1080 - 67 = 1013, hence {120, 293, 1080, 1013}.
    return {x, top - cy, x + cx, top};
}

HWND MakeChild(HWND frame, PCSZ windowClass, ULONG style, USHORT id, PVOID data) {
    // Created with no size; LayOutFrameChildren gives the control its place. The frame is both
    // parent and owner, and `data` reaches the control as its creation data.
    return WinCreateWindow(frame, windowClass, "", style, 0, 0, 0, 0, frame, HWND_TOP, id, data, nullptr);
}

void SetIcon(HWND frame, const PointerImage& image) {
    std::shared_ptr<TopLevel> t;
    {
        auto windows = Windows().Lock();
        if (const Window* w = windows.Find(frame)) t = w->topLevel;
    }
    // Only stores the icon. ShowNative passes it to the display when it makes the native window,
    // so this has to come before the first show.
    if (t != nullptr) t->icon = ToIcon(image);
}

HWND Fail(HWND frame, ERRORID error) {
    // The frame is destroyed before the error is recorded, so that the error the caller reads is
    // this one and not one left by the destruction. Pass 0 while there is no frame yet.
    if (frame != 0) WinDestroyWindow(frame);
    RecordError(error);
    return 0;
}

}  // namespace

// From the top down: the menu bar takes its height first, then each scroll
// bar its thickness, and the client what is left.
FrameLayout LayOutFrame(int32_t cx, int32_t cy, FrameParts parts, int32_t menuHeight, int32_t thickness) {
    // Example: 400 by 300 with all parts, menu height 20 and thickness 16. The menu is {0, 280,
    // 400, 300}, the vertical bar {384, 16, 400, 280}, the horizontal bar {0, 0, 384, 16}, the
    // corner {384, 0, 400, 16} and the client {0, 16, 384, 280}. Parts the frame lacks keep an
    // empty rectangle.
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    FrameLayout l;
    int32_t top = cy;
    if (parts.menu) {
        const int32_t h = std::min(menuHeight, cy);
        l.menu = {0, cy - h, cx, cy};
        top = cy - h;
    }
    // With a width of 10 and a thickness of 16, right is 0: the bar gets all 10 pels and the
    // client none.
    const int32_t right = parts.vertScroll ? std::max(cx - thickness, 0) : cx;
    // Limited by `top`, not `cy`, so the horizontal bar cannot reach into the menu bar.
    const int32_t bottom = parts.horzScroll ? std::min(thickness, top) : 0;
    if (parts.vertScroll) l.vertScroll = {right, bottom, cx, top};
    if (parts.horzScroll) l.horzScroll = {0, 0, right, bottom};
    if (parts.vertScroll && parts.horzScroll) l.corner = {right, 0, cx, bottom};
    l.client = {0, bottom, right, top};
    return l;
}

void LayOutFrameChildren(HWND frame) {
    const HWND menu = WinWindowFromID(frame, FID_MENU);
    const HWND vert = WinWindowFromID(frame, FID_VERTSCROLL);
    const HWND horz = WinWindowFromID(frame, FID_HORZSCROLL);
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    RECTL rect{};
    if (!WinQueryWindowRect(frame, &rect)) return;
    // The window rectangle starts at 0, 0, so its right and top edges are the width and height. A
    // control counts as present when its id is found.
    const FrameLayout layout = LayOutFrame(rect.xRight, rect.yTop, {menu != 0, vert != 0, horz != 0},
                                           look::MenuBarHeight(), look::kScrollBarThickness);
    const auto place = [](HWND hwnd, const graphics::Rect& r) {
        if (hwnd == 0) return;
        // Without a z-order flag the 0 for the sibling is not used, and the stacking stays as it
        // was.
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
        // The client's answer becomes the frame's own, so for WM_CLOSE, say, the client decides
        // what happens. Without a client the loop ends and the default procedure handles the
        // message.
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return SendMessage(client, msg, mp1, mp2);
        break;
    }
    return DefaultProcedure(hwnd, msg, mp1, mp2);
}

const ACCELTABLEDEF* FrameAccelTable(HWND frame) {
    const auto state = ControlState<FrameState>(frame);
    // Null both for a window without frame state and for a frame created without FCF_ACCELTABLE.
    return state == nullptr ? nullptr : state->accelTable;
}

}  // namespace platform::window

using namespace platform::window;
using platform::RecordError;
namespace graphics = platform::graphics;
namespace display = platform::display;

extern "C" HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                   PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, USHORT idResources,
                                   PHWND phwndClient) {
    platform::kernel::SuspensionPoint();
    // Cleared first, so that every failure below leaves 0 in the caller's variable.
    if (phwndClient != nullptr) *phwndClient = 0;
    if (hwndParent != HWND_DESKTOP) {
        RecordError(PMERR_INVALID_HWND);
        return 0;
    }
    // No flags pointer means a frame without menu, scroll bars, accelerators or icon.
    const ULONG flags = pflCreateFlags == nullptr ? 0 : *pflCreateFlags;

    // Every resource the flags name must be there before anything is made.
    const MENUDEF* menu = nullptr;
    const ACCELTABLEDEF* accel = nullptr;
    std::optional<PointerImage> icon;
    if ((flags & FCF_MENU) != 0) {
        menu = static_cast<const MENUDEF*>(DosGetResource(hmod, RT_MENU, idResources, nullptr));
        if (menu == nullptr) return Fail(0, PMERR_RESOURCE_NOT_FOUND);
    }
    if ((flags & FCF_ACCELTABLE) != 0) {
        accel = static_cast<const ACCELTABLEDEF*>(DosGetResource(hmod, RT_ACCELTABLE, idResources, nullptr));
        if (accel == nullptr) return Fail(0, PMERR_RESOURCE_NOT_FOUND);
    }
    if ((flags & FCF_ICON) != 0) {
        ULONG size = 0;
        const void* data = DosGetResource(hmod, RT_POINTER, idResources, &size);
        icon = DecodePointer(data, size);
        // An image that does not decode is reported with the same error as a missing resource.
        if (!icon) return Fail(0, PMERR_RESOURCE_NOT_FOUND);
    }

    // Has to precede ShellPosition, which reads the desktop size that opening the display puts in
    // the window table.
    EnsureDisplay();
    const graphics::Rect place = (flags & FCF_SHELLPOSITION) != 0 ? ShellPosition() : graphics::Rect{};
    // WS_VISIBLE is held back here and acted on at the end, so the frame does not appear half
    // built.
    const ULONG frameStyle = (flStyle & ~static_cast<ULONG>(WS_VISIBLE)) | ((flags & FCF_SIZEBORDER) != 0 ? FS_SIZEBORDER : 0);
    const HWND frame = CreateTopLevel(
        display::WindowKind::Frame,
        CREATESTRUCT{HWND_DESKTOP, WC_FRAME, pszTitle == nullptr ? "" : pszTitle, frameStyle,
                     static_cast<SHORT>(place.left), static_cast<SHORT>(place.bottom),
                     static_cast<SHORT>(place.Width()), static_cast<SHORT>(place.Height()), 0, HWND_TOP,
                     idResources, nullptr, nullptr});
    if (frame == 0) return 0;
    // The state stores the accelerator table's pointer, not a copy of the table.
    SetControlState(frame, std::make_shared<FrameState>(FrameState{flags, accel}));
    SetNativeFrame(frame, flags);
    if (icon) SetIcon(frame, *icon);

    if (menu != nullptr && MakeChild(frame, WC_MENU, WS_VISIBLE, FID_MENU, const_cast<MENUDEF*>(menu)) == 0)
        return Fail(frame, PMERR_INVALID_PARAMETER);
    if ((flags & FCF_VERTSCROLL) != 0 && MakeChild(frame, WC_SCROLLBAR, WS_VISIBLE | SBS_VERT, FID_VERTSCROLL, nullptr) == 0)
        return Fail(frame, PMERR_INVALID_PARAMETER);
    if ((flags & FCF_HORZSCROLL) != 0 && MakeChild(frame, WC_SCROLLBAR, WS_VISIBLE | SBS_HORZ, FID_HORZSCROLL, nullptr) == 0)
        return Fail(frame, PMERR_INVALID_PARAMETER);
    LayOutFrameChildren(frame);

    HWND client = 0;
    if (pszClientClass != nullptr) {
        // Without FCF_SHELLPOSITION `place` is empty, so the client starts with no size and gets
        // one from the WM_SIZE layout. The flags can stand for the controls here, because a
        // control that could not be made has already ended the call.
        const FrameLayout layout = LayOutFrame(place.right - place.left, place.top - place.bottom,
                                               {menu != nullptr, (flags & FCF_VERTSCROLL) != 0, (flags & FCF_HORZSCROLL) != 0},
                                               look::MenuBarHeight(), look::kScrollBarThickness);
        const graphics::Rect& r = layout.client;
        // Created at its laid-out rectangle, so the client's WM_CREATE already finds its size.
        // HWND_BOTTOM puts it below the controls.
        client = WinCreateWindow(frame, pszClientClass, "", flClientStyle | WS_VISIBLE, static_cast<SHORT>(r.left),
                                 static_cast<SHORT>(r.bottom), static_cast<SHORT>(r.Width()),
                                 static_cast<SHORT>(r.Height()), frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (client == 0) return Fail(frame, PMERR_INVALID_PARAMETER);
    }
    if ((flStyle & WS_VISIBLE) != 0) WinShowWindow(frame, TRUE);
    // Filled in after the show, so procedures that run during creation or the show still find 0 in
    // the caller's variable. It stays 0 when no client class was given.
    if (phwndClient != nullptr) *phwndClient = client;
    return frame;
}
