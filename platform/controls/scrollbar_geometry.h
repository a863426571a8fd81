// Where the parts of a scroll bar lie, in one pure function that painting and
// hit-testing both call: an arrow at each end, the trough between, and a
// slider placed by the position within the range. Pels of the bar, origin at
// its lower-left; SB_LINEUP's end is the top, SB_LINELEFT's the left.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace platform::controls::scrollbar {

struct Shape {
    bool vertical = true;
    int32_t width = 0;
    int32_t height = 0;
    int32_t first = 0;
    int32_t last = 0;
    int32_t position = 0;  // kept within [first, last] by the caller
};

enum class Part { None, ArrowDec, TroughDec, Slider, TroughInc, ArrowInc };

struct Layout {
    graphics::Rect arrowDec;
    graphics::Rect arrowInc;
    graphics::Rect trough;
    graphics::Rect troughDec;  // between the decreasing arrow and the slider
    graphics::Rect slider;
    graphics::Rect troughInc;  // between the slider and the increasing arrow
    int32_t travel = 0;        // how far the slider can move along the trough
};

// Arrows are square, as long as the bar is thick, unless the bar is too short
// for both: then each takes half. The slider is as long as the bar is thick,
// or the whole trough when that is shorter. An empty range puts it at the
// decreasing end.
Layout ComputeLayout(const Shape& shape);

Part HitTest(const Layout& layout, graphics::Point point);

// Pels from the trough's decreasing end to the point, along the bar.
int32_t DistanceAlong(const Shape& shape, const Layout& layout, graphics::Point point);

// The position whose slider starts `offset` pels from the trough's decreasing
// end (rounded to the nearest; offsets beyond the travel are clamped).
int32_t PositionForOffset(const Shape& shape, const Layout& layout, int32_t offset);

// The offset of the slider's start for the shape's position.
int32_t SliderOffset(const Shape& shape, const Layout& layout);

}  // namespace platform::controls::scrollbar
