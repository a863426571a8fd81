// Painting: update areas, the WM_PAINT a loop makes from them, and the C
// entry points for invalidation, WinBeginPaint/WinEndPaint, the window device
// context and window scrolling. Update areas live in the window records. Only
// windows that are showing get a WM_PAINT; one that is hidden keeps its area
// until it is shown (and a show invalidates it whole anyway). WinBeginPaint
// with the window's own presentation space returns that space clipped to the
// update area; with none it lends a presentation space for the length of the
// paint.
#include "window/paint.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "common/anchor.h"
#include "common/no_destructor.h"
#include "graphics/blit.h"
#include "graphics/scale.h"
#include "graphics/window_target.h"
#include "kernel/suspension.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "window/canvas.h"
#include "window/geometry.h"
#include "window/top_level.h"
#include "window/window_table.h"

namespace platform::window {
namespace {

void Add(const WindowTable::Access& windows, Window& window, const graphics::Rect& rect, bool children,
         std::vector<HMQ>& wake) {
    const graphics::Rect part = graphics::Intersect(rect, Bounds(window));
    if (!part.IsEmpty()) {
        window.update = graphics::Union(window.update, part);
        if (std::find(wake.begin(), wake.end(), window.queue) == wake.end()) wake.push_back(window.queue);
    }
    if (!children) return;
    for (HWND child : window.children) {
        Window* c = windows.Find(child);
        Add(windows, *c, graphics::Offset(rect, -c->x, -c->y), true, wake);
    }
}

// Depth first: a window before its children, siblings topmost first.
HWND FirstToPaint(const WindowTable::Access& windows, const std::vector<HWND>& level, HMQ hmq,
                  const MessageFilter& filter) {
    for (HWND hwnd : level) {
        const Window* w = windows.Find(hwnd);
        if ((w->style & WS_VISIBLE) == 0) continue;
        if (w->queue == hmq && !w->update.IsEmpty() &&
            filter.Matches(QMSG{hwnd, WM_PAINT, 0, 0, 0, POINTL{0, 0}}))
            return hwnd;
        if (const HWND found = FirstToPaint(windows, w->children, hmq, filter)) return found;
    }
    return 0;
}

}  // namespace

void InvalidateLocked(const WindowTable::Access& windows, HWND hwnd, std::optional<graphics::Rect> rect,
                      bool children, std::vector<HMQ>& wake) {
    Window* window = windows.Find(hwnd);
    if (window == nullptr) return;
    Add(windows, *window, rect.value_or(Bounds(*window)), children, wake);
}

bool Invalidate(HWND hwnd, std::optional<graphics::Rect> rect, bool children) {
    std::vector<HMQ> wake;
    {
        auto windows = Windows().Lock();
        if (windows.Find(hwnd) == nullptr) return false;
        InvalidateLocked(windows, hwnd, rect, children, wake);
    }
    WakeQueues(wake);
    return true;
}

void WakeQueues(const std::vector<HMQ>& queues) {
    for (HMQ hmq : queues) {
        if (const auto queue = FindQueue(hmq)) queue->Source().Wake();
    }
}

graphics::Rect TakeUpdate(HWND hwnd) {
    auto windows = Windows().Lock();
    Window* window = windows.Find(hwnd);
    if (window == nullptr) return {};
    return std::exchange(window->update, graphics::Rect{});
}

bool GeneratePaint(HMQ hmq, const MessageFilter& filter, QMSG& qmsg) {
    HWND hwnd;
    {
        auto windows = Windows().Lock();
        hwnd = FirstToPaint(windows, *windows.ChildrenOf(HWND_DESKTOP), hmq, filter);
    }
    if (hwnd == 0) return false;
    qmsg = QMSG{hwnd, WM_PAINT, 0, 0, MessageTime(), POINTL{0, 0}};
    return true;
}

bool HasPendingPaint(HMQ hmq) {
    auto windows = Windows().Lock();
    return FirstToPaint(windows, *windows.ChildrenOf(HWND_DESKTOP), hmq, MessageFilter{}) != 0;
}

}  // namespace platform::window

using namespace platform::window;
using platform::CurrentAnchor;
using platform::RecordError;
using platform::graphics::Rect;

namespace {

// The presentation spaces WinBeginPaint lent, with their device contexts.
struct Lent {
    std::mutex mutex;
    std::map<HPS, HDC> spaces;
};

Lent& lent() {
    static platform::NoDestructor<Lent> instance;
    return *instance;
}

// Moves the pels of `kept` (surface coordinates) by dx, dy within the visible
// parts of a window.
void MovePels(platform::graphics::Surface& surface, const Rect& kept, const std::vector<Rect>& visible, int32_t dx,
              int32_t dy) {
    const platform::graphics::Point from{kept.left - dx, kept.bottom - dy};
    if (visible.size() == 1) {
        // One part moves in place: the blit orders its rows so that none is
        // read after it was overwritten.
        platform::graphics::Blit(surface, kept, Intersect(visible[0], surface.Bounds()), surface, from);
        return;
    }
    // Through a copy, so that no part's move reads pels another part has
    // already moved.
    platform::graphics::Surface moved(static_cast<int32_t>(kept.Width()), static_cast<int32_t>(kept.Height()));
    platform::graphics::Blit(moved, moved.Bounds(), moved.Bounds(), surface, from);
    for (const Rect& part : visible)
        platform::graphics::Blit(surface, kept, Intersect(part, surface.Bounds()), moved, {0, 0});
}

HPS LendPresentationSpace(HWND hwnd) {
    const HAB hab = CurrentAnchor();
    const HDC hdc = platform::graphics::OpenWindowDC(hab, std::make_shared<SurfaceTarget>(hwnd));
    if (hdc == 0) return 0;
    const HPS hps = platform::graphics::CreatePS(hab, hdc);
    if (hps == 0) {
        platform::graphics::CloseWindowDC(hdc);
        return 0;
    }
    Lent& l = lent();
    std::lock_guard lock(l.mutex);
    l.spaces[hps] = hdc;
    return hps;
}

}  // namespace

extern "C" {

// HWND_DESKTOP invalidates every window on the desktop; fIncludeChildren
// takes the same part of every descendant too.
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
    platform::kernel::SuspensionPoint();
    const std::optional<Rect> rect =
        prcl == nullptr ? std::nullopt : std::optional<Rect>(platform::graphics::FromRectl(*prcl));
    if (hwnd == HWND_DESKTOP) {
        std::vector<HWND> tops;
        {
            auto windows = Windows().Lock();
            tops = *windows.ChildrenOf(HWND_DESKTOP);
        }
        for (HWND top : tops) Invalidate(top, std::nullopt, true);
        return TRUE;
    }
    if (!Invalidate(hwnd, rect, fIncludeChildren != FALSE)) {
        RecordError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    platform::kernel::SuspensionPoint();
    HDC own = 0;
    {
        auto windows = Windows().Lock();
        const Window* w = windows.Find(hwnd);
        if (w == nullptr) {
            RecordError(PMERR_INVALID_HWND);
            return 0;
        }
        own = w->hdc;
    }
    if (hps != 0 && (own == 0 || platform::graphics::DeviceOfPS(hps) != own)) {
        RecordError(PMERR_INVALID_HANDLE);
        return 0;
    }
    if (hps == 0) hps = LendPresentationSpace(hwnd);
    if (hps == 0) return 0;
    const Rect update = TakeUpdate(hwnd);
    platform::graphics::SetPaintClip(hps, update);
    BeginPaintPresents();
    if (prclPaint != nullptr) *prclPaint = platform::graphics::ToRectl(update);
    return hps;
}

BOOL WinEndPaint(HPS hps) {
    platform::kernel::SuspensionPoint();
    if (!platform::graphics::ClearPaintClip(hps)) return FALSE;
    HDC borrowed = 0;
    {
        Lent& l = lent();
        std::lock_guard lock(l.mutex);
        if (const auto found = l.spaces.find(hps); found != l.spaces.end()) {
            borrowed = found->second;
            l.spaces.erase(found);
        }
    }
    if (borrowed != 0) {
        platform::graphics::DestroyPS(hps);
        platform::graphics::CloseWindowDC(borrowed);
    }
    EndPaintPresents();
    return TRUE;

}

// One device context per window, closed with the window; asking again gives
// the same one.
HDC WinOpenWindowDC(HWND hwnd) {
    platform::kernel::SuspensionPoint();
    {
        auto windows = Windows().Lock();
        const Window* w = windows.Find(hwnd);
        if (w == nullptr) {
            RecordError(PMERR_INVALID_HWND);
            return 0;
        }
        if (w->hdc != 0) return w->hdc;
    }
    const HDC hdc = platform::graphics::OpenWindowDC(CurrentAnchor(), std::make_shared<SurfaceTarget>(hwnd));
    if (hdc == 0) return 0;
    auto windows = Windows().Lock();
    Window* w = windows.Find(hwnd);
    if (w == nullptr || w->hdc != 0) {
        platform::graphics::CloseWindowDC(hdc);
        return w == nullptr ? 0 : w->hdc;
    }
    w->hdc = hdc;
    return hdc;
}

// Moves the pels of the window (or of prclScroll within it, clipped to
// prclClip) by dx, dy and returns in prclUpdate the rectangle they uncovered,
// which only SW_INVALIDATERGN adds to the update area. Pending update areas
// move with the pels. Child windows stay where they are; hrgnUpdate is not
// used (regions are not kept).
SHORT WinScrollWindow(HWND hwnd, SHORT dx, SHORT dy, PRECTL prclScroll, PRECTL prclClip, HRGN, PRECTL prclUpdate,
                      USHORT fsScroll) {
    platform::kernel::SuspensionPoint();
    Placement placement;
    ScrollPlan plan;
    Rect area;
    std::vector<HMQ> wake;
    {
        auto windows = Windows().Lock();
        Window* w = windows.Find(hwnd);
        if (w == nullptr || !Place(windows, hwnd, placement)) {
            RecordError(PMERR_INVALID_HWND);
            return RGN_ERROR;
        }
        const Rect bounds = Bounds(*w);
        area = prclScroll == nullptr ? bounds : Intersect(platform::graphics::FromRectl(*prclScroll), bounds);
        if (prclClip != nullptr) area = Intersect(area, platform::graphics::FromRectl(*prclClip));
        plan = PlanScroll(area, dx, dy);
        if (!w->update.IsEmpty()) w->update = Intersect(platform::graphics::Offset(w->update, dx, dy), bounds);
        if ((fsScroll & SW_INVALIDATERGN) != 0) InvalidateLocked(windows, hwnd, plan.uncovered, false, wake);
    }
    WakeQueues(wake);

    if (placement.topLevel != nullptr && !plan.kept.IsEmpty()) {
        TopLevel& top = *placement.topLevel;
        const int32_t ox = placement.window.left;
        const int32_t oy = placement.window.bottom;
        const Rect kept = platform::graphics::Offset(plan.kept, ox, oy);
        {
            std::lock_guard lock(top.mutex);
            MovePels(top.surface, kept, placement.visible, dx, dy);
            if (platform::graphics::Surface* device = top.Device()) {
                const int scale = UiScale();
                std::vector<Rect> visible;
                for (const Rect& part : placement.visible) visible.push_back(platform::graphics::ScaleRect(part, scale));
                MovePels(*device, platform::graphics::ScaleRect(kept, scale), visible, dx * scale, dy * scale);
            }
        }
        top.AddDamage(platform::graphics::Offset(area, ox, oy));
    }
    if (prclUpdate != nullptr) *prclUpdate = platform::graphics::ToRectl(plan.uncovered);
    return plan.uncovered.IsEmpty() ? RGN_NULL : RGN_RECT;
}

}  // extern "C"
