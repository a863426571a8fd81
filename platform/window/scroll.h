// Window scrolling, the pure part: which pels of an area stay in it when its
// contents move by (dx, dy) (a positive dy moves them up, a positive dx
// right), and the rectangle they uncover.
#pragma once

#include "graphics/rect.h"

namespace platform::window {

struct ScrollPlan {
    graphics::Rect kept{};       // where moved pels land, inside the area
    graphics::Rect uncovered{};  // the bounding rectangle of what no moved pel covers
};

// A step as large as the area or larger keeps nothing and uncovers all of it;
// with both dx and dy the two strips are joined into their bounding rectangle.
ScrollPlan PlanScroll(const graphics::Rect& area, int32_t dx, int32_t dy);

}  // namespace platform::window
