// The frame's layout, from the top down: the menu bar takes its height first,
// then each scroll bar its thickness, and the client what is left.
#include "window/frame_layout.h"

#include <algorithm>

namespace platform::window {

FrameLayout LayOutFrame(int32_t cx, int32_t cy, FrameParts parts, int32_t menuHeight, int32_t thickness) {
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    FrameLayout l;
    int32_t top = cy;
    if (parts.menu) {
        const int32_t h = std::min(menuHeight, cy);
        l.menu = {0, cy - h, cx, cy};
        top = cy - h;
    }
    const int32_t right = parts.vertScroll ? std::max(cx - thickness, 0) : cx;
    const int32_t bottom = parts.horzScroll ? std::min(thickness, top) : 0;
    if (parts.vertScroll) l.vertScroll = {right, bottom, cx, top};
    if (parts.horzScroll) l.horzScroll = {0, 0, right, bottom};
    if (parts.vertScroll && parts.horzScroll) l.corner = {right, 0, cx, bottom};
    l.client = {0, bottom, right, top};
    return l;
}

}  // namespace platform::window
