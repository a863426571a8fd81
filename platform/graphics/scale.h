// The UI scale's one multiplication: a window is drawn in its own pels, and
// on a screen of scale N each of them is shown as an N x N square of native
// pels. Text is the exception: it is drawn again at N times its font size, so
// it stays sharp.
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "graphics/surface.h"

namespace platform::graphics {

inline constexpr int kMaxScale = 8;

// `r` in native pels.
constexpr Rect ScaleRect(const Rect& r, int scale) {
    return {r.left * scale, r.bottom * scale, r.right * scale, r.top * scale};
}

// a / scale rounded down, so that a native pel maps to the window pel it shows.
constexpr int32_t Unscale(int32_t a, int scale) { return a >= 0 ? a / scale : -((-a + scale - 1) / scale); }

// Shows the pels of `from` inside `area` on `to` (of `scale` times its size),
// each as a square of scale x scale native pels.
void ScaleUp(const Surface& from, Surface& to, int scale, const Rect& area);

}  // namespace platform::graphics
