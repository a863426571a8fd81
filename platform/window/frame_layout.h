// Where a frame puts its controls: the menu bar across the top, the vertical
// scroll bar at the right below it, the horizontal one along the bottom, the
// client in the rest, and the corner between the two scroll bars left to the
// frame. Pure, so painting and tests share it.
#pragma once

#include "graphics/rect.h"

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

}  // namespace platform::window
