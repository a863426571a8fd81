// Three-point blit: the clipping computation, in 64-bit arithmetic (points
// may lie anywhere in the int32 range), and the copy between surfaces.
#include "graphics/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform::graphics {

Rect BlitArea(const Rect& target, const Rect& clip, const Rect& targetBounds, Point sourceOrigin,
              const Rect& sourceBounds) {
    const Rect visible = Intersect(Intersect(target, clip), targetBounds);
    if (visible.IsEmpty() || sourceBounds.IsEmpty()) return {};
    // Target pel (x, y) reads source pel (x - dx, y - dy).
    const int64_t dx = int64_t{target.left} - sourceOrigin.x;
    const int64_t dy = int64_t{target.bottom} - sourceOrigin.y;
    const int64_t left = std::max<int64_t>(visible.left, sourceBounds.left + dx);
    const int64_t bottom = std::max<int64_t>(visible.bottom, sourceBounds.bottom + dy);
    const int64_t right = std::min<int64_t>(visible.right, sourceBounds.right + dx);
    const int64_t top = std::min<int64_t>(visible.top, sourceBounds.top + dy);
    if (left >= right || bottom >= top) return {};
    // Each bound now lies inside `visible`, so it fits in 32 bits.
    return {static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right),
            static_cast<int32_t>(top)};
}

Rect Blit(Surface& target, const Rect& targetRect, const Rect& clip, const Surface& source, Point sourceOrigin) {
    return BlitRows(target, targetRect, clip, source.Bounds(), sourceOrigin, &target == &source,
                    [&source](int32_t x, int32_t y, size_t count, uint32_t* out) {
                        std::memmove(out, source.Row(y) + x, count * sizeof(uint32_t));
                    });
}

}  // namespace platform::graphics
