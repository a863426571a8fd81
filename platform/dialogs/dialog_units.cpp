// Dialog-unit conversion: rounded integer scaling, and the units of the
// dialog font.
#include "dialogs/dialog_units.h"

#include <algorithm>

#include "controls/control_support.h"

namespace platform::dialogs {
namespace {

// round(value * numerator / denominator) with halves rounded up, for either
// sign; the result saturates at the int32 range.
int32_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator) {
    const int64_t twice = 2 * value * numerator + denominator;
    const int64_t divisor = 2 * denominator;
    int64_t quotient = twice / divisor;
    if (twice % divisor != 0 && twice < 0) --quotient;
    return static_cast<int32_t>(std::clamp<int64_t>(quotient, INT32_MIN, INT32_MAX));
}

// Coordinates come from SHORT template fields and font sizes are small, so
// these bounds keep every product far from overflow.
int64_t Bounded(int64_t v) { return std::clamp<int64_t>(v, -(int64_t{1} << 40), int64_t{1} << 40); }

}  // namespace

DialogUnits UnitsOf(const text::FontMetrics& metrics) {
    return DialogUnits{std::max(metrics.averageCharWidth, 1), std::max(metrics.lineHeight, 1)};
}

int32_t HorizontalPels(DialogUnits units, int64_t x) { return ScaleRounded(Bounded(x), units.charWidth, 4); }

int32_t VerticalPels(DialogUnits units, int64_t y) { return ScaleRounded(Bounded(y), units.charHeight, 8); }

graphics::Rect ToPels(DialogUnits units, int64_t x, int64_t y, int64_t cx, int64_t cy) {
    return {HorizontalPels(units, x), VerticalPels(units, y), HorizontalPels(units, Bounded(x) + Bounded(cx)),
            VerticalPels(units, Bounded(y) + Bounded(cy))};
}

DialogUnits DialogFontUnits() {
    const text::Font* font = controls::DialogFont();
    return font == nullptr ? DialogUnits{} : UnitsOf(font->Metrics());
}

}  // namespace platform::dialogs
