// The WC_SCROLLBAR procedure: keeps the range and position the owner sets and
// sends WM_VSCROLL / WM_HSCROLL (mp1 its id, mp2 position and command) for
// mouse actions and forwarded key-downs. It moves its slider only under a
// drag, never takes the focus, and sends nothing while disabled.
#include "controls/scrollbar.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "controls/builtin.h"
#include "window/control.h"

namespace platform::controls::scrollbar {
namespace {

namespace wl = window::look;

// Halfway between the face and white: the trough stands back from the parts.
constexpr uint32_t kTrough = 0x00EAE8E4;

// The way an arrow head's tip points.
enum class Direction { Up, Down, Left, Right };

// Draws a button-like part: a bordered face with a light edge one pel inside its top and left. A
// pressed part is filled darker and loses the light edge, as does one under 4 pels in either
// direction, which has no room for it.
void Raised(window::Canvas& canvas, const graphics::Rect& r, bool pressed) {
    if (r.IsEmpty()) return;
    canvas.Fill(r, pressed ? wl::kShadow : wl::kFace);
    canvas.Outline(r, wl::kBorder);
    if (pressed || r.right - r.left < 4 || r.top - r.bottom < 4) return;
    canvas.Fill({r.left + 1, r.top - 2, r.right - 1, r.top - 1}, wl::kLight);
    canvas.Fill({r.left + 1, r.bottom + 1, r.left + 2, r.top - 1}, wl::kLight);
}

void ArrowHead(window::Canvas& canvas, const graphics::Rect& r, Direction direction, uint32_t colour) {
    // Three eighths of the shorter side: a 16 by 16 arrow gives a head of 6 rows, and a side under
    // 3 pels gives none.
    const int32_t size = std::min(r.right - r.left, r.top - r.bottom) * 3 / 8;
    if (size <= 0) return;
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t cy = (r.bottom + r.top) / 2;
    for (int32_t i = 0; i < size; ++i) {
        // Row i of the head, from its tip: 2i+1 pels across.
        switch (direction) {
            case Direction::Up:
                // y grows upwards. With size 6 the tip is one pel wide at cy + 3, and the last
                // row, i = 5, is 11 pels wide at cy - 2.
                canvas.Fill({cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, colour);
                break;
            case Direction::Down:
                canvas.Fill({cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, colour);
                break;
            case Direction::Left:
                canvas.Fill({cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, colour);
                break;
            case Direction::Right:
                canvas.Fill({cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, colour);
                break;
        }
    }
}

// What painting needs to know beyond the geometry, so that drawing asks nothing of the window.
struct Look {
    bool enabled = true;
    Part pressed = Part::None;
};

// Arrows, trough and slider where ComputeLayout puts them; a disabled bar is
// flat and greyed, without a slider. The arrow heads are triangles filled row
// by row, each pointing away from the bar's middle.
void PaintScrollBar(window::Canvas& canvas, const Shape& shape, const Look& look) {
    const Layout layout = ComputeLayout(shape);
    canvas.Fill(canvas.Bounds(), look.enabled ? kTrough : wl::kFace);
    const uint32_t head = look.enabled ? wl::kText : wl::kDisabledText;
    Raised(canvas, layout.arrowDec, look.pressed == Part::ArrowDec);
    Raised(canvas, layout.arrowInc, look.pressed == Part::ArrowInc);
    ArrowHead(canvas, layout.arrowDec, shape.vertical ? Direction::Up : Direction::Left, head);
    ArrowHead(canvas, layout.arrowInc, shape.vertical ? Direction::Down : Direction::Right, head);
    if (!look.enabled) return;
    // The pressed trough goes over the background and before the slider, so the slider stays on
    // top.
    if (look.pressed == Part::TroughDec) canvas.Fill(layout.troughDec, wl::kShadow);
    if (look.pressed == Part::TroughInc) canvas.Fill(layout.troughInc, wl::kShadow);
    Raised(canvas, layout.slider, false);
}

// The state of one bar window. The range keeps first <= last, and position lies within it; a
// drag's provisional position is kept apart, in the tracker.
struct ScrollBar {
    bool vertical = false;
    USHORT id = 0;
    SHORT first = 0;
    SHORT last = 0;
    SHORT position = 0;
    Tracker tracker;
};

// A window's own rectangle starts at 0,0, so its right and top edges serve as width and height.
// The position is the owner's, even during a drag; PaintBar puts in the dragged one for drawing.
Shape ShapeOf(HWND hwnd, const ScrollBar& bar) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return {bar.vertical, r.xRight, r.yTop, bar.first, bar.last, bar.position};
}

// std::clamp requires first <= last, which SetScrollBar ensures.
SHORT Clamp(const ScrollBar& bar, SHORT position) { return std::clamp(position, bar.first, bar.last); }

// Sends the notifications while the bar is still there and enabled: the owner
// may disable it, or reset its range, in answer to any of them.
void Notify(HWND hwnd, const ScrollBar& bar, const Notifications& notifications) {
    for (const Notification& n : notifications) {
        if (!WinIsWindowEnabled(hwnd)) return;
        // The send returns after the owner has handled it, so the owner may already have called
        // back with SBM_SETPOS before the next one goes out. The positions in the list were fixed
        // beforehand and do not follow such a change.
        WinSendMsg(WinQueryWindow(hwnd, QW_OWNER, FALSE), bar.vertical ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(bar.id),
                   MPFROM2SHORT(n.position, n.command));
    }
}

// Drops the action without a notification, not even SB_ENDSCROLL. The capture is released only if
// this bar holds it, so another window's capture is left alone.
void EndAction(HWND hwnd, ScrollBar& bar) {
    bar.tracker.Cancel();
    if (WinQueryCapture(HWND_DESKTOP, FALSE) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
}

MRESULT HandleMouse(HWND hwnd, ScrollBar& bar, USHORT msg, MPARAM mp1) {
    // The casts restore the sign: under capture the pointer can lie left of or below the bar, and
    // 0xFFF6 must read as -10, not 65526.
    const graphics::Point point{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    if (!WinIsWindowEnabled(hwnd)) {
        EndAction(hwnd, bar);
        return MRFROMSHORT(TRUE);
    }
    const Shape shape = ShapeOf(hwnd, bar);
    // Taken before the tracker runs, to repaint only when the pressed part or the dragged position
    // has changed.
    const std::optional<SHORT> dragBefore = bar.tracker.DragPosition();
    const Part pressedBefore = bar.tracker.Pressed();
    Notifications notifications;
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        notifications = bar.tracker.ButtonDown(shape, point);
        // A press that hit no part leaves the tracker idle, and then the pointer is not captured.
        if (bar.tracker.Active()) WinSetCapture(HWND_DESKTOP, hwnd);
    } else if (msg == WM_MOUSEMOVE) {
        notifications = bar.tracker.MouseMove(shape, point);
    } else {
        notifications = bar.tracker.ButtonUp(shape, point);
        // The capture goes before the owner is told, so whatever the owner does in answer finds
        // the pointer free.
        if (WinQueryCapture(HWND_DESKTOP, FALSE) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
    }
    if (bar.tracker.DragPosition() != dragBefore || bar.tracker.Pressed() != pressedBefore) {
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    // Sent last, with tracker, capture and repaint request settled, because the owner's answer may
    // re-enter this procedure.
    Notify(hwnd, bar, notifications);
    return MRFROMSHORT(TRUE);
}

// A key gives a single notification, with no SB_ENDSCROLL after it. FALSE tells the sender that
// the key was not used.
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
    // Two notches towards the user, -2, give 2 * kWheelLines SB_LINEDOWN entries and the closing
    // SB_ENDSCROLL. They bear the same position, so an owner must count the steps rather than read
    // the position.
    Notifications notifications(static_cast<size_t>(std::abs(notches) * window::kWheelLines), {command, bar.position});
    notifications.push_back({SB_ENDSCROLL, bar.position});
    Notify(hwnd, bar, notifications);
    return MRFROMSHORT(TRUE);
}

// mp1: the slider position; mp2: the first position, and the last in the
// high word (a last below the first counts as the first).
MRESULT SetScrollBar(HWND hwnd, ScrollBar& bar, MPARAM mp1, MPARAM mp2) {
    // The order matters: last is limited by first, and position by both. First 5, last 3 and
    // position 9 end as range 5 to 5 and position 5.
    bar.first = static_cast<SHORT>(SHORT1FROMMP(mp2));
    bar.last = std::max(bar.first, static_cast<SHORT>(SHORT2FROMMP(mp2)));
    bar.position = Clamp(bar, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    // A drag measured against the old range would be meaningless in the new one, so setting the
    // range ends it.
    EndAction(hwnd, bar);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMSHORT(TRUE);
}

MRESULT SetPosition(HWND hwnd, ScrollBar& bar, MPARAM mp1) {
    const SHORT position = Clamp(bar, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    // An unchanged position costs no repaint. A drag goes on undisturbed, since painting shows the
    // dragged position until it ends.
    if (position != bar.position) {
        bar.position = position;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    return MRFROMSHORT(TRUE);
}

// Without creation data the bar is horizontal with id 0. Range and position stay 0 until the owner
// sets them, and returning 0 lets the creation proceed.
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
    // Changes just the local copy, so the slider follows the pointer while SBM_QUERYPOS still
    // reports the owner's position.
    if (const auto dragged = bar.tracker.DragPosition()) shape.position = *dragged;
    const Look look{WinIsWindowEnabled(hwnd) != FALSE, bar.tracker.Pressed()};
    window::Paint(hwnd, [&](window::Canvas& canvas) { PaintScrollBar(canvas, shape, look); });
}

MRESULT ScrollBarProcedure(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    // Handled before the state look-up, since this message is what creates the state.
    if (msg == WM_CREATE) return Create(hwnd, mp2);
    // Holding a shared pointer keeps the state alive to the end of this call, even if the owner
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
            // Disabling in the middle of an action must free the pointer at once, without waiting
            // for the next mouse message.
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

Notifications Tracker::ButtonDown(const Shape& shape, graphics::Point point) {
    // A second press during an action, such as a double-click message, neither restarts it nor
    // notifies again.
    if (active_) return {};
    const Layout layout = ComputeLayout(shape);
    const SHORT position = static_cast<SHORT>(shape.position);
    USHORT command = 0;
    const Part part = HitTest(layout, point);
    switch (part) {
        case Part::ArrowDec:
            command = SB_LINEUP;
            break;
        case Part::ArrowInc:
            command = SB_LINEDOWN;
            break;
        case Part::TroughDec:
            command = SB_PAGEUP;
            break;
        case Part::TroughInc:
            command = SB_PAGEDOWN;
            break;
        case Part::Slider:
            active_ = true;
            pressed_ = part;
            dragging_ = true;
            // Remembers where on the slider it was taken, so that it does not jump to the pointer:
            // a slider starting at 30 and taken at 35 gives 5, and a pointer at 50 later puts its
            // start at 45.
            grab_ = DistanceAlong(shape, layout, point) - SliderOffset(shape, layout);
            dragPosition_ = position;
            // Taking the slider tells the owner nothing; the first change of position does.
            return {};
        case Part::None:
            return {};
    }
    // Arrow and trough presses send one command at the press and none while held; the release adds
    // SB_ENDSCROLL.
    active_ = true;
    pressed_ = part;
    return {{command, position}};
}

SHORT Tracker::DraggedTo(const Shape& shape, graphics::Point point) const {
    const Layout layout = ComputeLayout(shape);
    return static_cast<SHORT>(PositionForOffset(shape, layout, DistanceAlong(shape, layout, point) - grab_));
}

Notifications Tracker::MouseMove(const Shape& shape, graphics::Point point) {
    if (!dragging_) return {};
    const SHORT position = DraggedTo(shape, point);
    // Several pels may map to one position, so moves that change nothing are not reported.
    if (position == dragPosition_) return {};
    dragPosition_ = position;
    return {{SB_SLIDERTRACK, position}};
}

Notifications Tracker::ButtonUp(const Shape& shape, graphics::Point point) {
    if (!active_) return {};
    Notifications out;
    if (dragging_) {
        const SHORT position = DraggedTo(shape, point);
        // The release may lie beyond the last reported move. With 40 tracked last and a release at
        // 42, the owner gets SB_SLIDERTRACK 42, SB_SLIDERPOSITION 42 and then SB_ENDSCROLL.
        if (position != dragPosition_) out.push_back({SB_SLIDERTRACK, position});
        out.push_back({SB_SLIDERPOSITION, position});
    }
    // Carries the position the bar held before the owner could answer the entries above.
    out.push_back({SB_ENDSCROLL, static_cast<SHORT>(shape.position)});
    Cancel();
    return out;
}

// The last dragged position is left in place, since it is read only while dragging and each drag
// sets it anew.
void Tracker::Cancel() {
    active_ = false;
    dragging_ = false;
    pressed_ = Part::None;
    grab_ = 0;
}

std::optional<USHORT> CommandForKey(bool vertical, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    // The high word of mp2 is a key code only when KC_VIRTUALKEY is set, so this test comes before
    // the switch.
    if ((flags & KC_VIRTUALKEY) == 0 || (flags & KC_KEYUP) != 0) return std::nullopt;
    std::optional<USHORT> command;
    switch (SHORT2FROMMP(mp2)) {
        case VK_PAGEUP:
            command = SB_PAGEUP;
            break;
        case VK_PAGEDOWN:
            command = SB_PAGEDOWN;
            break;
        case VK_UP:
            // An arrow across the bar's axis gives nothing, so the sender can use that key
            // otherwise; the page keys work for both axes.
            if (vertical) command = SB_LINEUP;
            break;
        case VK_DOWN:
            if (vertical) command = SB_LINEDOWN;
            break;
        case VK_LEFT:
            if (!vertical) command = SB_LINELEFT;
            break;
        case VK_RIGHT:
            if (!vertical) command = SB_LINERIGHT;
            break;
        default:
            break;
    }
    return command;
}

// CS_SIZEREDRAW repaints the whole bar on a size change, as the layout of its parts depends on the
// full length.
void RegisterScrollBarClass() { window::RegisterBuiltInClass(WC_SCROLLBAR, ScrollBarProcedure, CS_SIZEREDRAW); }

}  // namespace platform::controls::scrollbar
