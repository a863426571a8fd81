// The three-point bit-block transfer of the pure drawing layer: the target
// rectangle and the source point that lands on its lower-left corner; the
// source has the target's size, nothing is stretched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/rect.h"
#include "graphics/surface.h"

namespace platform::graphics {

// The part of `target` (a rectangle on the target surface) that receives
// source pels: the pels of `target` inside `clip` and the target surface
// whose source pel, `sourceOrigin` + (x - target.left, y - target.bottom),
// lies on a source surface of `sourceSize`. Empty when nothing is copied.
Rect BlitArea(const Rect& target, const Rect& clip, const Rect& targetBounds, Point sourceOrigin,
              const Rect& sourceBounds);

// Copies the source pels onto that area and returns it; every other target
// pel is left as it was (this is how a negative source origin or a source
// rectangle past the source's edge comes out). `source` may be `target`
// itself, with overlapping rectangles.
Rect Blit(Surface& target, const Rect& targetRect, const Rect& clip, const Surface& source, Point sourceOrigin);

// The same from any source of `sourceBounds`: copyRow(x, y, count, out) puts
// `count` source pels of line y from column x on, as 32-bit pels, at `out` in
// the target. `sameSurface` says that the source is the target surface itself.
// One clipping computation, then one row copy per row, in an order that also
// serves a copy within one surface.
template <typename CopyRow>
Rect BlitRows(Surface& target, const Rect& targetRect, const Rect& clip, const Rect& sourceBounds, Point sourceOrigin,
              bool sameSurface, CopyRow&& copyRow) {
    const Rect area = BlitArea(targetRect, clip, target.Bounds(), sourceOrigin, sourceBounds);
    if (area.IsEmpty()) return {};
    const auto sx = static_cast<int32_t>(int64_t{area.left} - targetRect.left + sourceOrigin.x);
    const auto sy = static_cast<int32_t>(int64_t{area.bottom} - targetRect.bottom + sourceOrigin.y);
    const auto count = static_cast<size_t>(area.right - area.left);
    const int32_t rows = area.top - area.bottom;
    // Within one surface, a copy upwards must start at the top row so that no
    // source row is overwritten before it is read.
    const bool topDown = sameSurface && area.bottom > sy;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = topDown ? rows - 1 - i : i;
        copyRow(sx, sy + row, count, target.Row(area.bottom + row) + area.left);
    }
    return area;
}

}  // namespace platform::graphics
