// The scroll bar class WC_SCROLLBAR (SBS_VERT or SBS_HORZ): a range and a
// slider position set by its owner, mouse and forwarded-key notifications
// sent back to the owner as WM_VSCROLL / WM_HSCROLL. What the bar tells its
// owner is worked out without a window, by the Tracker declared here: arrows
// and trough give line and page commands, a slider drag SB_SLIDERTRACK and,
// at its release, SB_SLIDERPOSITION; every mouse action ends with
// SB_ENDSCROLL. The bar never moves its own slider: the owner answers with
// SBM_SETPOS. Where its parts lie is scrollbar_geometry.h, which painting and
// hit-testing share.
#pragma once

#include <optional>
#include <vector>

#include "controls/scrollbar_geometry.h"
#include "platform/window.h"

namespace platform::controls::scrollbar {

struct Notification {
    USHORT command = 0;   // SB_*
    SHORT position = 0;   // the slider position the command is about
    friend bool operator==(const Notification&, const Notification&) = default;
};

using Notifications = std::vector<Notification>;

class Tracker {
public:
    Notifications ButtonDown(const Shape& shape, graphics::Point point);
    Notifications MouseMove(const Shape& shape, graphics::Point point);
    Notifications ButtonUp(const Shape& shape, graphics::Point point);

    // A mouse action is under way (the bar keeps the pointer until it ends).
    bool Active() const { return active_; }
    // The part the action began on, drawn pressed while it lasts.
    Part Pressed() const { return active_ ? pressed_ : Part::None; }
    // While the slider is dragged, the position it is drawn at.
    std::optional<SHORT> DragPosition() const { return dragging_ ? std::optional<SHORT>(dragPosition_) : std::nullopt; }
    // Ends the action without telling anyone (the bar was disabled or went).
    void Cancel();

private:
    SHORT DraggedTo(const Shape& shape, graphics::Point point) const;

    bool active_ = false;
    bool dragging_ = false;
    Part pressed_ = Part::None;
    int32_t grab_ = 0;  // pels from the slider's start to where it was taken
    SHORT dragPosition_ = 0;
};

// The command of a WM_CHAR: a key-down of the bar's keys (the arrows of its
// axis and the page keys) gives its line or page command; a key-up, or any
// other key, gives nothing.
std::optional<USHORT> CommandForKey(bool vertical, MPARAM mp1, MPARAM mp2);

}  // namespace platform::controls::scrollbar
