// Rectangle fill of the pure drawing layer: clip once, then fill whole rows.
#include "graphics/fill.h"

#include <algorithm>
#include <cstddef>

namespace platform::graphics {

Rect Fill(Surface& surface, const Rect& rect, const Rect& clip, uint32_t pel) {
    const Rect r = Intersect(Intersect(rect, clip), surface.Bounds());
    if (r.IsEmpty()) return {};
    const auto count = static_cast<size_t>(r.right - r.left);
    for (int32_t y = r.bottom; y < r.top; ++y) std::fill_n(surface.Row(y) + r.left, count, pel);
    return r;
}

}  // namespace platform::graphics
