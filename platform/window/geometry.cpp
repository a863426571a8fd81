// Window geometry over the window table. Rectangles are relative to each
// parent; walking up to the top-level window adds the offsets.
#include "window/geometry.h"

namespace platform::window {
namespace {

// Positions are stored relative to the parent's lower-left corner, and the functions here turn
// them into surface or desktop coordinates by following parent links through the table.
// OffsetInTopLevel makes that walk, and Place, DesktopRect and TopLevelWindow build on it. Place
// then cuts away covered parts with Subtract, relying on child lists that run from the topmost
// window down, as WindowAt does too. Right and top edges lie just outside a rectangle.
graphics::Rect ExtentInParent(const Window& w) {
    return {static_cast<int32_t>(w.x), static_cast<int32_t>(w.y), static_cast<int32_t>(w.x + w.cx),
            static_cast<int32_t>(w.y + w.cy)};
}

}  // namespace

// Subtraction keeps the band above the hole, the band below it, and the two
// pieces left and right of it between them.
std::vector<graphics::Rect> Subtract(const std::vector<graphics::Rect>& from, const graphics::Rect& hole) {
    std::vector<graphics::Rect> left;
    left.reserve(from.size());
    for (const graphics::Rect& r : from) {
        if (r.IsEmpty()) continue;
        // Taking the hole 3, 4, 6, 8 (left, bottom, right, top) out of 0, 0, 10, 10 leaves 0, 8,
        // 10, 10 above, 0, 0, 10, 4 below, 0, 4, 3, 8 to the left and 6, 4, 10, 8 to the right.
        const graphics::Rect cut = graphics::Intersect(r, hole);
        if (cut.IsEmpty()) {
            left.push_back(r);
            continue;
        }
        const auto add = [&](const graphics::Rect& piece) {
            // Where the hole reaches an edge of the rectangle, the piece on that side is empty and
            // is dropped.
            if (!piece.IsEmpty()) left.push_back(piece);
        };
        add({r.left, cut.top, r.right, r.top});
        add({r.left, r.bottom, r.right, cut.bottom});
        add({r.left, cut.bottom, cut.left, cut.top});
        add({cut.right, cut.bottom, r.right, cut.top});
    }
    return left;
}

// The moved area clipped to itself, and the strips at the edges the contents
// moved away from.
ScrollPlan PlanScroll(const graphics::Rect& area, int32_t dx, int32_t dy) {
    ScrollPlan plan;
    if (area.IsEmpty()) return plan;
    const int64_t w = area.Width();
    const int64_t h = area.Height();
    // Widened to 64 bits because negating the smallest 32-bit value would overflow. Past this test
    // each step is smaller than the area, so the strips below stay inside it.
    if ((dx >= 0 ? int64_t{dx} : -int64_t{dx}) >= w || (dy >= 0 ? int64_t{dy} : -int64_t{dy}) >= h) {
        plan.uncovered = area;
        return plan;
    }
    // For the area 0, 0, 100, 50 moved by dx 10 and dy -5, kept is 10, 0, 100, 45. The strips are
    // the top five rows and the left ten columns, whose bounding rectangle is the whole area, so
    // uncovered may overlap kept.
    plan.kept = graphics::Intersect(area, graphics::Offset(area, dx, dy));
    graphics::Rect strips{};
    if (dy > 0) strips = graphics::Union(strips, {area.left, area.bottom, area.right, area.bottom + dy});
    if (dy < 0) strips = graphics::Union(strips, {area.left, area.top + dy, area.right, area.top});
    if (dx > 0) strips = graphics::Union(strips, {area.left, area.bottom, area.left + dx, area.top});
    if (dx < 0) strips = graphics::Union(strips, {area.right + dx, area.bottom, area.right, area.top});
    plan.uncovered = strips;
    return plan;
}

bool OffsetInTopLevel(const WindowTable::Access& windows, HWND hwnd, HWND& top, graphics::Point& offset) {
    offset = {};
    const Window* w = windows.Find(hwnd);
    // Stops at the top-level window without adding its own position. A child at 5, 6 in a panel at
    // 10, 20 gets the offset 15, 26; the top-level window itself gets 0, 0.
    while (w != nullptr && w->parent != HWND_DESKTOP) {
        // The chain ended at a root other than the desktop. On failure top is left untouched,
        // while offset may hold a partial sum.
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
    // From here on, true with an empty list means that the window exists but no part of it can be
    // drawn.
    placement.visible.clear();

    // Clipped by each ancestor below the top-level window, and hidden with any.
    graphics::Rect clip = placement.window;
    graphics::Point at = offset;
    for (const Window* w = window; w->handle != top;) {
        if ((w->style & WS_VISIBLE) == 0) return true;
        // Taking away the window's position turns its origin into its parent's, the origin the
        // parent's bounds must be shifted by.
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
        if ((c->style & WS_VISIBLE) != 0) visible = Subtract(visible, graphics::Offset(ExtentInParent(*c), offset.x, offset.y));
    }
    // The siblings above the window and above each of its ancestors.
    at = offset;
    // Each level subtracts only the siblings listed before the window, which lie above it. The
    // walk ends at the top-level window, so other top-level windows covering it are not taken into
    // account.
    for (const Window* w = window; w->handle != top && !visible.empty();) {
        at.x -= static_cast<int32_t>(w->x);
        at.y -= static_cast<int32_t>(w->y);
        for (HWND sibling : *windows.ChildrenOf(w->parent)) {
            if (sibling == w->handle) break;
            const Window* s = windows.Find(sibling);
            if ((s->style & WS_VISIBLE) != 0) visible = Subtract(visible, graphics::Offset(ExtentInParent(*s), at.x, at.y));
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
    // The offset leaves out the top-level window's own position, so it is added here to reach
    // desktop coordinates.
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
        // Tested before moving up, so the root's own style is not consulted, and a window under
        // another root counts as not showing.
        if (IsRoot(w->parent)) return w->parent == HWND_DESKTOP;
    }
    return false;
}

bool EnabledForInput(const WindowTable::Access& windows, HWND hwnd) {
    const Window* w = windows.Find(hwnd);
    if (w == nullptr) return false;
    for (; w != nullptr; w = windows.Find(w->parent)) {
        // One disabled ancestor is enough to disable everything below it.
        if ((w->style & WS_DISABLED) != 0) return false;
    }
    return true;
}

HWND WindowAt(const WindowTable::Access& windows, HWND top, graphics::Point point) {
    const Window* w = windows.Find(top);
    // The point is already relative to this window, so its own x and y play no part.
    if (w == nullptr || point.x < 0 || point.y < 0 || point.x >= w->cx || point.y >= w->cy) return 0;
    for (;;) {
        const Window* hit = nullptr;
        for (HWND child : w->children) {
            const Window* c = windows.Find(child);
            if ((c->style & WS_VISIBLE) == 0) continue;
            if (point.x >= c->x && point.y >= c->y && point.x < c->x + c->cx && point.y < c->y + c->cy) {
                // The first match is the topmost child at the point. The search goes down into it
                // alone and does not return to siblings beneath it.
                hit = c;
                break;
            }
        }
        if (hit == nullptr) return w->handle;
        // Makes the point relative to the child: 30, 40 over a child at 10, 15 becomes 20, 25 for
        // the next round.
        point.x -= static_cast<int32_t>(hit->x);
        point.y -= static_cast<int32_t>(hit->y);
        w = hit;
    }
}

}  // namespace platform::window
