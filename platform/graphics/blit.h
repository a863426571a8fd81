// The three-point bit-block transfer of the pure drawing layer: the target
// rectangle and the source point that lands on its lower-left corner; the
// source has the target's size, nothing is stretched.
#pragma once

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

}  // namespace platform::graphics
