// Window geometry over the window table. Rectangles are relative to each
// parent; walking up to the top-level window adds the offsets.
#include "window/geometry.h"

#include "window/region.h"

namespace platform::window {
namespace {

graphics::Rect RectInParent(const Window& w) {
    return {static_cast<int32_t>(w.x), static_cast<int32_t>(w.y), static_cast<int32_t>(w.x + w.cx),
            static_cast<int32_t>(w.y + w.cy)};
}

}  // namespace

bool OffsetInTopLevel(const WindowTable::Access& windows, HWND hwnd, HWND& top, graphics::Point& offset) {
    offset = {};
    const Window* w = windows.Find(hwnd);
    while (w != nullptr && w->parent != HWND_DESKTOP) {
        if (IsRoot(w->parent)) return false;
        offset.x += static_cast<int32_t>(w->x);
        offset.y += static_cast<int32_t>(w->y);
        w = windows.Find(w->parent);
    }
    if (w == nullptr) return false;
    top = w->handle;
    return true;
}

bool Place(const WindowTable::Access& windows, HWND hwnd, Placement& placement) {
    graphics::Point offset;
    HWND top = 0;
    if (!OffsetInTopLevel(windows, hwnd, top, offset)) return false;
    const Window* window = windows.Find(hwnd);
    const Window* topWindow = windows.Find(top);
    placement.top = top;
    placement.topLevel = topWindow->topLevel;
    placement.window = graphics::Offset(Bounds(*window), offset.x, offset.y);
    placement.visible.clear();

    // Clipped by each ancestor below the top-level window, and hidden with any.
    graphics::Rect clip = placement.window;
    graphics::Point at = offset;
    for (const Window* w = window; w->handle != top;) {
        if ((w->style & WS_VISIBLE) == 0) return true;
        at.x -= static_cast<int32_t>(w->x);
        at.y -= static_cast<int32_t>(w->y);
        const Window* parent = windows.Find(w->parent);
        clip = graphics::Intersect(clip, graphics::Offset(Bounds(*parent), at.x, at.y));
        w = parent;
    }
    if (clip.IsEmpty()) return true;
    std::vector<graphics::Rect> visible{clip};

    for (HWND child : window->children) {
        const Window* c = windows.Find(child);
        if ((c->style & WS_VISIBLE) != 0) visible = Subtract(visible, graphics::Offset(RectInParent(*c), offset.x, offset.y));
    }
    // The siblings above the window and above each of its ancestors.
    at = offset;
    for (const Window* w = window; w->handle != top && !visible.empty();) {
        at.x -= static_cast<int32_t>(w->x);
        at.y -= static_cast<int32_t>(w->y);
        for (HWND sibling : *windows.ChildrenOf(w->parent)) {
            if (sibling == w->handle) break;
            const Window* s = windows.Find(sibling);
            if ((s->style & WS_VISIBLE) != 0) visible = Subtract(visible, graphics::Offset(RectInParent(*s), at.x, at.y));
        }
        w = windows.Find(w->parent);
    }
    placement.visible = std::move(visible);
    return true;
}

graphics::Rect DesktopRect(const WindowTable::Access& windows, HWND hwnd) {
    if (hwnd == HWND_DESKTOP) {
        const SIZEL size = windows.DesktopSize();
        return {0, 0, size.cx, size.cy};
    }
    HWND top = 0;
    graphics::Point offset;
    if (!OffsetInTopLevel(windows, hwnd, top, offset)) return {};
    const Window* t = windows.Find(top);
    const Window* w = windows.Find(hwnd);
    return graphics::Offset(Bounds(*w), static_cast<int32_t>(t->x) + offset.x, static_cast<int32_t>(t->y) + offset.y);
}

HWND TopLevelWindow(const WindowTable::Access& windows, HWND hwnd) {
    HWND top = 0;
    graphics::Point offset;
    return OffsetInTopLevel(windows, hwnd, top, offset) ? top : 0;
}

bool Showing(const WindowTable::Access& windows, HWND hwnd) {
    const Window* w = windows.Find(hwnd);
    if (w == nullptr) return false;
    for (; w != nullptr; w = windows.Find(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0) return false;
        if (IsRoot(w->parent)) return w->parent == HWND_DESKTOP;
    }
    return false;
}

bool EnabledForInput(const WindowTable::Access& windows, HWND hwnd) {
    const Window* w = windows.Find(hwnd);
    if (w == nullptr) return false;
    for (; w != nullptr; w = windows.Find(w->parent)) {
        if ((w->style & WS_DISABLED) != 0) return false;
    }
    return true;
}

HWND WindowAt(const WindowTable::Access& windows, HWND top, graphics::Point point) {
    const Window* w = windows.Find(top);
    if (w == nullptr || point.x < 0 || point.y < 0 || point.x >= w->cx || point.y >= w->cy) return 0;
    for (;;) {
        const Window* hit = nullptr;
        for (HWND child : w->children) {
            const Window* c = windows.Find(child);
            if ((c->style & WS_VISIBLE) == 0) continue;
            if (point.x >= c->x && point.y >= c->y && point.x < c->x + c->cx && point.y < c->y + c->cy) {
                hit = c;
                break;
            }
        }
        if (hit == nullptr) return w->handle;
        point.x -= static_cast<int32_t>(hit->x);
        point.y -= static_cast<int32_t>(hit->y);
        w = hit;
    }
}

}  // namespace platform::window
