// Mouse and key handling of a scroll bar, as commands for its owner.
#include "controls/scrollbar/scrollbar_input.h"

namespace platform::controls::scrollbar {

// Follows one press from ButtonDown to ButtonUp or Cancel and returns the notifications for the
// owner; a second press meanwhile is ignored. An arrow or trough press reports its command at
// once, while a slider press reports nothing until the position changes. The tracker never moves
// the slider itself: each call gets the current shape and computes the layout anew. CommandForKey
// stands apart and uses none of this state.
Notifications Tracker::ButtonDown(const Shape& shape, graphics::Point point) {
    if (active_) return {};
    const Layout layout = ComputeLayout(shape);
    const SHORT position = static_cast<SHORT>(shape.position);
    USHORT command = 0;
    const Part part = HitTest(layout, point);
    switch (part) {
        case Part::ArrowDec:
            // The vertical names serve both orientations, as SB_LINELEFT and SB_LINERIGHT have the
            // same values.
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
            // Remembers where on the slider the press fell, so it does not jump: pressed at 15
            // with the slider starting at 10, grab_ is 5, and a move to 25 puts the start at 20.
            grab_ = DistanceAlong(shape, layout, point) - SliderOffset(shape, layout);
            dragPosition_ = position;
            return {};
        case Part::None:
            return {};
    }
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
    // Moves too small to change the position send nothing.
    if (position == dragPosition_) return {};
    dragPosition_ = position;
    return {{SB_SLIDERTRACK, position}};
}

Notifications Tracker::ButtonUp(const Shape& shape, graphics::Point point) {
    if (!active_) return {};
    Notifications out;
    if (dragging_) {
        const SHORT position = DraggedTo(shape, point);
        // The button may come up at a point no move reported, so a last track goes out before the
        // final position.
        if (position != dragPosition_) out.push_back({SB_SLIDERTRACK, position});
        out.push_back({SB_SLIDERPOSITION, position});
    }
    out.push_back({SB_ENDSCROLL, static_cast<SHORT>(shape.position)});
    // Must come after DraggedTo, which still needs grab_.
    Cancel();
    return out;
}

// dragPosition_ may stay as it is, because ButtonDown sets it before the next drag.
void Tracker::Cancel() {
    active_ = false;
    dragging_ = false;
    pressed_ = Part::None;
    grab_ = 0;
}

// Releases and character keys give no command. Page keys work in both orientations, arrow keys
// only along the bar's own axis.
std::optional<USHORT> CommandForKey(bool vertical, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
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

}  // namespace platform::controls::scrollbar
