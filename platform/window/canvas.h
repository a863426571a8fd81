// Drawing into a window. A SurfaceTarget is the WindowTarget of a window: its
// part of its top-level window's surface. Window device contexts and the
// canvases of built-in controls draw through one; each drawing call looks the
// window up again, so a target outlives its window harmlessly (it then draws
// nothing). A Canvas is what a built-in control paints with: a window's part
// of its top-level surface in the window's own coordinates (y up), clipped to
// the window's visible parts and to a clip rectangle (the update area inside
// WM_PAINT). Each call draws at once; the changes reach the screen when the
// paint ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/rect.h"
#include "graphics/surface.h"
#include "graphics/window_target.h"
#include "platform/types.h"
#include "platform/window.h"
#include "text/font.h"

namespace platform::window {

struct PointerImage;

class SurfaceTarget final : public graphics::WindowTarget {
public:
    explicit SurfaceTarget(HWND hwnd) : hwnd_(hwnd) {}

    bool Draw(const std::function<void(const graphics::DrawingArea&)>& draw) override;
    void Damaged(const graphics::Rect& rect) override;

private:
    const HWND hwnd_;
};

class Canvas {
public:
    // `target` draws the window; `bounds` is (0, 0, cx, cy) and `clip` lies
    // in window coordinates.
    Canvas(std::shared_ptr<graphics::WindowTarget> target, graphics::Rect bounds, graphics::Rect clip);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    graphics::Rect Bounds() const { return bounds_; }
    graphics::Rect Clip() const { return clip_; }

    void Fill(const graphics::Rect& rect, uint32_t rgb);
    // A frame of `thickness` pels inside `rect`.
    void Outline(const graphics::Rect& rect, uint32_t rgb, int thickness = 1);
    // Exclusive-or with 0xFFFFFF: drawn twice, nothing changed.
    void Invert(const graphics::Rect& rect);
    void Text(const text::Font& font, std::string_view utf8, int x, int baseline, uint32_t rgb,
              size_t mnemonic = text::kNoMnemonic);
    // The surface's pels with its lower-left pel at `at`.
    void Pels(const graphics::Surface& pels, graphics::Point at);
    // An icon with its lower-left pel at `at`: AND mask, then XOR mask.
    void Pointer(const PointerImage& image, graphics::Point at);

    // What the calls so far changed, in surface coordinates.
    graphics::Rect Damage() const { return damage_; }

private:
    template <typename Paint, typename Native = std::nullptr_t>
    void Draw(Paint&& paint, Native&& native = nullptr);

    std::shared_ptr<graphics::WindowTarget> target_;
    graphics::Rect bounds_;
    graphics::Rect clip_;
    graphics::Rect damage_{};
};

}  // namespace platform::window
