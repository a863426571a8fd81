// The scroll plan: the moved area clipped to itself, and the strips at the
// edges the contents moved away from.
#include "window/scroll.h"

namespace platform::window {

ScrollPlan PlanScroll(const graphics::Rect& area, int32_t dx, int32_t dy) {
    ScrollPlan plan;
    if (area.IsEmpty()) return plan;
    const int64_t w = area.Width();
    const int64_t h = area.Height();
    if ((dx >= 0 ? int64_t{dx} : -int64_t{dx}) >= w || (dy >= 0 ? int64_t{dy} : -int64_t{dy}) >= h) {
        plan.uncovered = area;
        return plan;
    }
    plan.kept = graphics::Intersect(area, graphics::Offset(area, dx, dy));
    graphics::Rect strips{};
    if (dy > 0) strips = graphics::Union(strips, {area.left, area.bottom, area.right, area.bottom + dy});
    if (dy < 0) strips = graphics::Union(strips, {area.left, area.top + dy, area.right, area.top});
    if (dx > 0) strips = graphics::Union(strips, {area.left, area.bottom, area.left + dx, area.top});
    if (dx < 0) strips = graphics::Union(strips, {area.right + dx, area.bottom, area.right, area.top});
    plan.uncovered = strips;
    return plan;
}

}  // namespace platform::window
