// Scroll bar geometry. Everything is computed along the bar's axis first and
// then turned into rectangles, so that both orientations share one path.
#include "controls/scrollbar_geometry.h"

#include <algorithm>

namespace platform::controls::scrollbar {
namespace {

// Maps a position in the range to the slider's place along the bar, and a place along the bar back
// to a position. ComputeLayout sets the travel first, because SliderOffset reads it, and then
// derives the rectangles from the offset. HitTest, DistanceAlong and PositionForOffset work on
// that finished layout, which must come from the same shape. Nothing is stored between calls.
bool Contains(const graphics::Rect& r, graphics::Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.bottom && p.y < r.top;
}

// Rounded to the nearest, halves away from zero; den > 0.
int64_t DivideRounded(int64_t num, int64_t den) { return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den); }

}  // namespace

int32_t SliderOffset(const Shape& shape, const Layout& layout) {
    // Widened before subtracting, because last - first can exceed the int32 range.
    const int64_t span = int64_t{shape.last} - shape.first;
    if (span <= 0 || layout.travel <= 0) return 0;
    const int64_t along = std::clamp<int64_t>(int64_t{shape.position} - shape.first, 0, span);
    return static_cast<int32_t>(DivideRounded(along * layout.travel, span));
}

Layout ComputeLayout(const Shape& shape) {
    const int32_t length = std::max(shape.vertical ? shape.height : shape.width, 0);
    const int32_t thickness = std::max(shape.vertical ? shape.width : shape.height, 0);
    // A bar 31 long and 20 thick gets arrows of 15, which leaves a trough of 1, a slider of 1 and
    // no travel.
    const int32_t arrow = std::min(thickness, length / 2);
    const int32_t troughLength = length - 2 * arrow;
    const int32_t sliderLength = std::min(thickness, troughLength);

    Layout layout;
    layout.travel = troughLength - sliderLength;
    const int32_t offset = SliderOffset(shape, layout);

    // Spans along the axis, measured from the decreasing end.
    struct Span {
        int32_t from;
        int32_t to;
    };
    // Rows grow upwards but a vertical bar decreases towards its top, so the span is mirrored: in
    // a bar 100 long, 20 to 40 becomes bottom 60, top 80.
    auto rect = [&](Span s) -> graphics::Rect {
        if (shape.vertical) return {0, length - s.to, thickness, length - s.from};
        return {s.from, 0, s.to, thickness};
    };
    const int32_t troughFrom = arrow;
    const int32_t sliderFrom = troughFrom + offset;
    const int32_t sliderTo = sliderFrom + sliderLength;
    const int32_t troughTo = troughFrom + troughLength;
    layout.arrowDec = rect({0, arrow});
    layout.arrowInc = rect({troughTo, length});
    layout.trough = rect({troughFrom, troughTo});
    layout.troughDec = rect({troughFrom, sliderFrom});
    layout.slider = rect({sliderFrom, sliderTo});
    layout.troughInc = rect({sliderTo, troughTo});
    return layout;
}

Part HitTest(const Layout& layout, graphics::Point point) {
    if (Contains(layout.arrowDec, point)) return Part::ArrowDec;
    if (Contains(layout.arrowInc, point)) return Part::ArrowInc;
    if (Contains(layout.slider, point)) return Part::Slider;
    if (Contains(layout.troughDec, point)) return Part::TroughDec;
    if (Contains(layout.troughInc, point)) return Part::TroughInc;
    return Part::None;
}

// The top edge is exclusive, so row top - 1 gives 0. The result is not clamped; a point before the
// trough gives a negative distance.
int32_t DistanceAlong(const Shape& shape, const Layout& layout, graphics::Point point) {
    // Rows count downwards from the trough's top row, columns rightwards.
    return shape.vertical ? layout.trough.top - 1 - point.y : point.x - layout.trough.left;
}

// With a range of 0 to 10 and a travel of 40, offset 21 gives 5 (from 5.25) and offset 22 gives 6
// (from 5.5).
int32_t PositionForOffset(const Shape& shape, const Layout& layout, int32_t offset) {
    const int64_t span = int64_t{shape.last} - shape.first;
    if (span <= 0 || layout.travel <= 0) return shape.first;
    const int64_t along = std::clamp<int64_t>(offset, 0, layout.travel);
    return static_cast<int32_t>(shape.first + DivideRounded(along * span, layout.travel));
}

}  // namespace platform::controls::scrollbar
