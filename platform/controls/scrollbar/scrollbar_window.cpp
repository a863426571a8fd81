// The WC_SCROLLBAR procedure: keeps the range and position the owner sets and
// sends WM_VSCROLL / WM_HSCROLL (mp1 its id, mp2 position and command) for
// mouse actions and forwarded key-downs. It moves its slider only under a
// drag, never takes the focus, and sends nothing while disabled.
#include "controls/scrollbar/scrollbar.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "controls/scrollbar/scrollbar_input.h"
#include "controls/scrollbar/scrollbar_paint.h"
#include "window/control.h"

namespace platform::controls::scrollbar {
namespace {

// Runs a scroll bar window from state made at WM_CREATE and fetched again for each later message.
// Mouse input goes through the tracker, which turns it into notifications that Notify sends to the
// owner. The owner may answer from inside that send, for instance with SBM_SETPOS, which re-enters
// the procedure on the same state; so tracker, capture and repaint are settled before anything is
// sent. The position stays between first and last, and first never exceeds last.
struct ScrollBar {
    bool vertical = false;
    USHORT id = 0;
    SHORT first = 0;
    SHORT last = 0;
    SHORT position = 0;
    Tracker tracker;
};

// The size is read from the window at each call, so nothing has to be updated when the bar is
// resized. The position is the one the owner set; PaintBar puts the dragged one in its place.
Shape ShapeOf(HWND hwnd, const ScrollBar& bar) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return {bar.vertical, r.xRight, r.yTop, bar.first, bar.last, bar.position};
}

// std::clamp needs first <= last, which SetScrollBar ensures before it calls this. In a new bar
// both are 0, so any position becomes 0 until a range is set.
SHORT Clamp(const ScrollBar& bar, SHORT position) { return std::clamp(position, bar.first, bar.last); }

// Sends the notifications while the bar is still there and enabled: the owner
// may disable it, or reset its range, in answer to any of them.
void Notify(HWND hwnd, const ScrollBar& bar, const Notifications& notifications) {
    for (const Notification& n : notifications) {
        if (!WinIsWindowEnabled(hwnd)) return;
        // The send returns only when the owner has handled the command. The position was fixed
        // when the list was built, so an SBM_SETPOS sent in answer to one notification doesn't
        // alter those still to go.
        WinSendMsg(WinQueryWindow(hwnd, QW_OWNER, FALSE), bar.vertical ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(bar.id),
                   MPFROM2SHORT(n.position, n.command));
    }
}

// Drops an action without sending SB_ENDSCROLL. The capture is released only if this bar holds it,
// so that another window's capture is left alone.
void EndAction(HWND hwnd, ScrollBar& bar) {
    bar.tracker.Cancel();
    if (WinQueryCapture(HWND_DESKTOP, FALSE) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
}

MRESULT HandleMouse(HWND hwnd, ScrollBar& bar, USHORT msg, MPARAM mp1) {
    // The casts keep the sign: while the bar has the capture, the pointer can be left of or below
    // it, and 0xFFFF must read as -1, not 65535.
    const graphics::Point point{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    if (!WinIsWindowEnabled(hwnd)) {
        EndAction(hwnd, bar);
        return MRFROMSHORT(TRUE);
    }
    const Shape shape = ShapeOf(hwnd, bar);
    // Taken before the tracker runs and compared afterwards, so a move that changes nothing
    // visible causes no repaint.
    const std::optional<SHORT> dragBefore = bar.tracker.DragPosition();
    const Part pressedBefore = bar.tracker.Pressed();
    Notifications notifications;
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        notifications = bar.tracker.ButtonDown(shape, point);
        // With the capture, moves and the release still arrive when the pointer has left the bar.
        if (bar.tracker.Active()) WinSetCapture(HWND_DESKTOP, hwnd);
    } else if (msg == WM_MOUSEMOVE) {
        notifications = bar.tracker.MouseMove(shape, point);
    } else {
        notifications = bar.tracker.ButtonUp(shape, point);
        // Released before Notify runs, so the owner can take the capture itself when it answers.
        if (WinQueryCapture(HWND_DESKTOP, FALSE) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
    }
    if (bar.tracker.DragPosition() != dragBefore || bar.tracker.Pressed() != pressedBefore) {
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    Notify(hwnd, bar, notifications);
    return MRFROMSHORT(TRUE);
}

// Returns TRUE only for a key that gave a command. Unlike a mouse action or the wheel, a key sends
// its one command without an SB_ENDSCROLL after it.
MRESULT HandleKey(HWND hwnd, const ScrollBar& bar, MPARAM mp1, MPARAM mp2) {
    if (!WinIsWindowEnabled(hwnd)) return MRFROMSHORT(FALSE);
    const std::optional<USHORT> command = CommandForKey(bar.vertical, mp1, mp2);
    if (!command) return MRFROMSHORT(FALSE);
    Notify(hwnd, bar, {{*command, bar.position}});
    return MRFROMSHORT(TRUE);
}

// The wheel: each notch is kWheelLines clicks on the arrow it turns towards.
MRESULT HandleWheel(HWND hwnd, const ScrollBar& bar, MPARAM mp1) {
    const auto notches = static_cast<SHORT>(SHORT1FROMMP(mp1));
    if (!WinIsWindowEnabled(hwnd) || notches == 0) return MRFROMSHORT(FALSE);
    const USHORT command = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    // If kWheelLines were 3, two notches would give six line commands and then one SB_ENDSCROLL.
    // All of them carry the position from before the wheel turned, even if the owner moves the
    // slider in between.
    Notifications notifications(static_cast<size_t>(std::abs(notches) * window::kWheelLines), {command, bar.position});
    notifications.push_back({SB_ENDSCROLL, bar.position});
    Notify(hwnd, bar, notifications);
    return MRFROMSHORT(TRUE);
}

// mp1: the slider position; mp2: the first position, and the last in the
// high word (a last below the first counts as the first).
MRESULT SetScrollBar(HWND hwnd, ScrollBar& bar, MPARAM mp1, MPARAM mp2) {
    // The order matters: last is checked against the new first, and the position against both.
    // With mp2 holding 10 and 5 and mp1 holding 0, first, last and position all become 10.
    bar.first = static_cast<SHORT>(SHORT1FROMMP(mp2));
    bar.last = std::max(bar.first, static_cast<SHORT>(SHORT2FROMMP(mp2)));
    bar.position = Clamp(bar, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    // A drag begun under the old range ends here, and the owner gets no notification of it.
    EndAction(hwnd, bar);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMSHORT(TRUE);
}

// Leaves the tracker alone, so an owner can answer SB_SLIDERTRACK with SBM_SETPOS and the drag
// goes on.
MRESULT SetPosition(HWND hwnd, ScrollBar& bar, MPARAM mp1) {
    const SHORT position = Clamp(bar, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    if (position != bar.position) {
        bar.position = position;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return MRFROMSHORT(TRUE);
}

MRESULT Create(HWND hwnd, MPARAM mp2) {
    const auto* create = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
    auto bar = std::make_shared<ScrollBar>();
    if (create != nullptr) {
        bar->vertical = (create->flStyle & SBS_VERT) != 0;
        bar->id = create->id;
    }
    window::SetControlState(hwnd, std::move(bar));
    return 0;
}

void PaintBar(HWND hwnd, const ScrollBar& bar) {
    Shape shape = ShapeOf(hwnd, bar);
    // Only the local shape takes the dragged position. Once the drag ends, the slider is drawn at
    // bar.position again, so it jumps back unless the owner has set the new position.
    if (const auto dragged = bar.tracker.DragPosition()) shape.position = *dragged;
    const Look look{WinIsWindowEnabled(hwnd) != FALSE, bar.tracker.Pressed()};
    window::Paint(hwnd, [&](window::Canvas& canvas) { PaintScrollBar(canvas, shape, look); });
}

MRESULT ScrollBarProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return Create(hwnd, mp2);
    // This shared pointer keeps the state alive until the message is done, even if the owner
    // destroys the bar while answering a notification.
    const std::shared_ptr<ScrollBar> bar = window::ControlState<ScrollBar>(hwnd);
    if (bar == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
        case WM_PAINT:
            PaintBar(hwnd, *bar);
            return 0;
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK:
        case WM_BUTTON1UP:
        case WM_MOUSEMOVE:
            return HandleMouse(hwnd, *bar, msg, mp1);
        case WM_CHAR:
            return HandleKey(hwnd, *bar, mp1, mp2);
        case window::WM_WHEELNOTCHES:
            return HandleWheel(hwnd, *bar, mp1);
        case WM_ENABLE:
            if (SHORT1FROMMP(mp1) == FALSE) EndAction(hwnd, *bar);
            return 0;
        case SBM_SETSCROLLBAR:
            return SetScrollBar(hwnd, *bar, mp1, mp2);
        case SBM_SETPOS:
            return SetPosition(hwnd, *bar, mp1);
        case SBM_QUERYPOS:
            return MRFROMSHORT(bar->position);
        case SBM_QUERYRANGE:
            return MRFROM2SHORT(bar->first, bar->last);
        case WM_DESTROY:
            EndAction(hwnd, *bar);
            return 0;
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

// The place of each part depends on the window's size, so a resize has to repaint the whole bar.
void RegisterScrollBarClass() { window::RegisterBuiltInClass(WC_SCROLLBAR, ScrollBarProcedure, CS_SIZEREDRAW); }

}  // namespace platform::controls::scrollbar
