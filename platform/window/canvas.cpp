// Drawing into a window. A target reads the window's placement under the
// window table's lock, which is let go before the surface's own lock is
// taken. Each canvas call draws through the window's target into every
// visible part of the window inside the clip, and adds what it changed to the
// canvas's damage.
#include "window/canvas.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "graphics/blit.h"
#include "graphics/fill.h"
#include "graphics/scale.h"
#include "window/geometry.h"
#include "window/pointer.h"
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
    graphics::Surface* device = top.Device();
    draw(graphics::DrawingArea{top.surface, placement.window, placement.visible, device, device ? UiScale() : 1});
    return true;
}

void SurfaceTarget::Damaged(const graphics::Rect& rect) {
    // The shared pointer keeps the top-level window alive once the table is unlocked. If the
    // window has gone meanwhile, the damage is dropped.
    std::shared_ptr<TopLevel> top;
    {
        auto windows = Windows().Lock();
        if (const Window* w = windows.Find(TopLevelWindow(windows, hwnd_))) top = w->topLevel;
    }
    if (top != nullptr) top->AddDamage(rect);
}

Canvas::Canvas(std::shared_ptr<graphics::WindowTarget> target, graphics::Rect bounds, graphics::Rect clip)
    : target_(std::move(target)), bounds_(bounds), clip_(graphics::Intersect(clip, bounds)) {}

// paint(surface, dx, dy, clip): (dx, dy) moves window coordinates onto the
// surface, clip is in surface coordinates; returns what changed. On a scaled
// screen what changed is then shown on the native pels, unless `native`
// draws it there itself: native(device, scale, dx, dy, clip) returns false
// when it cannot.
template <typename Paint, typename Native>
void Canvas::Draw(Paint&& paint, Native&& native) {
    if (clip_.IsEmpty()) return;
    target_->Draw([&](const graphics::DrawingArea& area) {
        const int32_t dx = area.window.left;
        const int32_t dy = area.window.bottom;
        const graphics::Rect limit = graphics::Offset(clip_, dx, dy);
        for (const graphics::Rect& part : area.visible) {
            const graphics::Rect clip = graphics::Intersect(part, limit);
            if (clip.IsEmpty()) continue;
            const graphics::Rect changed = paint(area.surface, dx, dy, clip);
            damage_ = graphics::Union(damage_, changed);
            if constexpr (!std::is_same_v<std::decay_t<Native>, std::nullptr_t>) {
                if (area.device != nullptr && native(*area.device, area.scale, dx, dy, clip)) continue;
            }
            area.Shown(changed);
        }
    });
}

void Canvas::Fill(const graphics::Rect& rect, uint32_t rgb) {
    Draw([&](graphics::Surface& s, int32_t dx, int32_t dy, const graphics::Rect& clip) {
        return graphics::Fill(s, graphics::Offset(rect, dx, dy), clip, rgb);
    });
}

void Canvas::Outline(const graphics::Rect& rect, uint32_t rgb, int thickness) {
    if (rect.IsEmpty() || thickness <= 0) return;
    // The thickness is held to the shorter side so that no strip leaves the rectangle: 8 on a 100
    // by 6 rectangle becomes 6.
    const int32_t t = static_cast<int32_t>(std::min<int64_t>(thickness, std::min(rect.Width(), rect.Height())));
    Fill({rect.left, rect.top - t, rect.right, rect.top}, rgb);
    Fill({rect.left, rect.bottom, rect.right, rect.bottom + t}, rgb);
    // The side strips stop short of the top and bottom ones, so corners are not filled twice: for
    // a height of 10 and a thickness of 2 they run from 2 to 8.
    Fill({rect.left, rect.bottom + t, rect.left + t, rect.top - t}, rgb);
    Fill({rect.right - t, rect.bottom + t, rect.right, rect.top - t}, rgb);
}

void Canvas::Invert(const graphics::Rect& rect) {
    Draw([&](graphics::Surface& s, int32_t dx, int32_t dy, const graphics::Rect& clip) {
        const graphics::Rect r = graphics::Intersect(graphics::Intersect(graphics::Offset(rect, dx, dy), clip), s.Bounds());
        for (int32_t y = r.bottom; y < r.top; ++y) {
            // The exclusive or leaves the top byte alone, and a second call over the same pels
            // restores them. It needs visible parts that do not overlap, since a pel met twice
            // would flip back.
            for (int32_t x = r.left; x < r.right; ++x) s.At(x, y) ^= 0x00FFFFFFu;
        }
        return r;
    });
}

void Canvas::Text(const text::Font& font, std::string_view utf8, int x, int baseline, uint32_t rgb, size_t mnemonic) {
    Draw(
        [&](graphics::Surface& s, int32_t dx, int32_t dy, const graphics::Rect& clip) {
            font.Draw(s, utf8, x + dx, baseline + dy, rgb, clip, mnemonic);
            return graphics::Intersect(clip, s.Bounds());
        },
        // The native pels get the text from the font at the scaled size, not
        // the window pels' glyphs enlarged.
        [&](graphics::Surface& device, int scale, int32_t dx, int32_t dy, const graphics::Rect& clip) {
            const text::Font* sharp = text::SharedFont(font.Metrics().pixelSize * scale, nullptr);
            if (sharp == nullptr) return false;
            sharp->Draw(device, utf8, (x + dx) * scale, (baseline + dy) * scale, rgb, graphics::ScaleRect(clip, scale),
                        mnemonic);
            return true;
        });
}

void Canvas::Pels(const graphics::Surface& pels, graphics::Point at) {
    Draw([&](graphics::Surface& s, int32_t dx, int32_t dy, const graphics::Rect& clip) {
        // The target has the size of the source, so the pels are copied without scaling.
        const graphics::Rect target = graphics::Offset(pels.Bounds(), at.x + dx, at.y + dy);
        return graphics::Blit(s, target, clip, pels, {0, 0});
    });
}

void Canvas::Pointer(const PointerImage& image, graphics::Point at) {
    Draw([&](graphics::Surface& s, int32_t dx, int32_t dy, const graphics::Rect& clip) {
        const graphics::Rect target = graphics::Offset({0, 0, image.width, image.height}, at.x + dx, at.y + dy);
        const graphics::Rect r = graphics::Intersect(graphics::Intersect(target, clip), s.Bounds());
        for (int32_t y = r.bottom; y < r.top; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                // Image coordinates count from the uncut target: with its left at 100 and the clip
                // starting at 103, the first column read is 3.
                const int ix = x - target.left;
                const int iy = y - target.bottom;
                uint32_t& pel = s.At(x, y);
                // The And mask must act first, or it would wipe out what Xor set. And 0 gives
                // black, or white with Xor 1; And 1 keeps the pel, or inverts it with Xor 1.
                if (image.And(ix, iy) == 0) pel = 0;
                if (image.Xor(ix, iy) != 0) pel ^= 0x00FFFFFFu;
            }
        }
        return r;
    });
}

}  // namespace platform::window
