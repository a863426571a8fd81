// Rectangle lists: what is left of some rectangles once another is taken
// away. Pure, for the visible parts of windows.
#pragma once

#include <vector>

#include "graphics/rect.h"

namespace platform::window {

// The parts of `from` outside `hole`, as non-overlapping rectangles; a
// rectangle that `hole` cuts falls into at most four.
std::vector<graphics::Rect> Subtract(const std::vector<graphics::Rect>& from, const graphics::Rect& hole);

}  // namespace platform::window
