// The UI scale's one multiplication: a window is drawn in its own pels, and
// on a screen of scale N each of them is shown as an N x N square of native
// pels. Text is the exception: it is drawn again at N times its font size, so
// it stays sharp.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/rect.h"
#include "graphics/surface.h"

namespace platform::graphics {

inline constexpr int kMaxScale = 8;

// `r` in native pels (held to the coordinates a Rect has).
constexpr Rect ScaleRect(const Rect& r, int scale) {
    const auto times = [scale](int32_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} * scale, INT32_MIN, INT32_MAX));
    };
    return {times(r.left), times(r.bottom), times(r.right), times(r.top)};
}

// a / scale rounded down, so that a native pel maps to the window pel it shows.
constexpr int32_t Unscale(int32_t a, int scale) { return a >= 0 ? a / scale : -((-a + scale - 1) / scale); }

// Shows the pels of `from` inside `area` on `to` (of `scale` times its size),
// each as a square of scale x scale native pels.
void ScaleUp(const Surface& from, Surface& to, int scale, const Rect& area);

}  // namespace platform::graphics
