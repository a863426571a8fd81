// The WindowTarget of a window: its part of its top-level window's surface.
// Window device contexts and the canvases of built-in controls draw through
// one; each drawing call looks the window up again, so a target outlives its
// window harmlessly (it then draws nothing).
#pragma once

#include <memory>

#include "graphics/window_target.h"
#include "platform/window.h"

namespace platform::window {

class SurfaceTarget final : public graphics::WindowTarget {
public:
    explicit SurfaceTarget(HWND hwnd) : hwnd_(hwnd) {}

    bool Draw(const std::function<void(const graphics::DrawingArea&)>& draw) override;
    void Damaged(const graphics::Rect& rect) override;

private:
    const HWND hwnd_;
};

}  // namespace platform::window
