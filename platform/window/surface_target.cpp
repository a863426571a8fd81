// Drawing into a window: its placement is read under the window table's lock,
// which is let go before the surface's own lock is taken.
#include "window/surface_target.h"

#include "window/geometry.h"
#include "window/top_level.h"

namespace platform::window {

bool SurfaceTarget::Draw(const std::function<void(const graphics::DrawingArea&)>& draw) {
    Placement placement;
    {
        auto windows = Windows().Lock();
        if (!Place(windows, hwnd_, placement) || placement.topLevel == nullptr) return false;
    }
    TopLevel& top = *placement.topLevel;
    std::lock_guard lock(top.mutex);
    const graphics::Rect bounds = top.surface.Bounds();
    for (graphics::Rect& part : placement.visible) part = graphics::Intersect(part, bounds);
    std::erase_if(placement.visible, [](const graphics::Rect& r) { return r.IsEmpty(); });
    draw(graphics::DrawingArea{top.surface, placement.window, placement.visible});
    return true;
}

void SurfaceTarget::Damaged(const graphics::Rect& rect) {
    std::shared_ptr<TopLevel> top;
    {
        auto windows = Windows().Lock();
        if (const Window* w = windows.Find(TopLevelWindow(windows, hwnd_))) top = w->topLevel;
    }
    if (top != nullptr) top->AddDamage(rect);
}

}  // namespace platform::window
