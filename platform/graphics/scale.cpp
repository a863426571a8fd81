/*
 * Enlarges window pels into square blocks of native pels, filling one native row per source row
 * and copying it for the rest.
 */
#include "graphics/scale.h"

#include <algorithm>
#include <cstddef>

#include "graphics/window_target.h"

namespace platform::graphics {

void ScaleUp(const Surface& from, Surface& to, int scale, const Rect& area) {
    // The division drops a partial block at the edge: a target 1001 wide at scale 2 admits 500
    // source pels, so writes stay within 1000.
    const Rect r = Intersect(area, Intersect(from.Bounds(), Rect{0, 0, to.width / scale, to.height / scale}));
    if (r.IsEmpty()) return;
    const auto n = static_cast<size_t>(scale);
    const size_t left = static_cast<size_t>(r.left) * n;
    const size_t count = static_cast<size_t>(r.Width()) * n;
    for (int32_t y = r.bottom; y < r.top; ++y) {
        const uint32_t* in = from.Row(y);
        uint32_t* first = to.Row(y * scale) + left;
        uint32_t* out = first;
        for (int32_t x = r.left; x < r.right; ++x) out = std::fill_n(out, n, in[x]);
        for (int i = 1; i < scale; ++i) std::copy_n(first, count, to.Row(y * scale + i) + left);
    }
}

void DrawingArea::Shown(const Rect& rect) const {
    if (device != nullptr) ScaleUp(surface, *device, scale, rect);
}

}  // namespace platform::graphics
