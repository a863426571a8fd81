// Filling a rectangle of a surface with one pel value.
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "graphics/surface.h"

namespace platform::graphics {

// Fills the part of `rect` inside both `clip` and the surface; returns that
// part (empty when nothing was written).
Rect Fill(Surface& surface, const Rect& rect, const Rect& clip, uint32_t pel);

}  // namespace platform::graphics
