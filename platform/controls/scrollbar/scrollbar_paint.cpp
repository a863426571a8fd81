// Scroll bar painting. The arrow heads are triangles filled row by row, each
// pointing away from the bar's middle.
#include "controls/scrollbar/scrollbar_paint.h"

#include <algorithm>

#include "window/control.h"

namespace platform::controls::scrollbar {
namespace {

namespace wl = window::look;

// Halfway between the face and white: the trough stands back from the parts.
constexpr uint32_t kTrough = 0x00EAE8E4;

enum class Direction { Up, Down, Left, Right };

void Raised(window::Canvas& canvas, const graphics::Rect& r, bool pressed) {
    if (r.IsEmpty()) return;
    canvas.Fill(r, pressed ? wl::kShadow : wl::kFace);
    canvas.Outline(r, wl::kBorder);
    // The light edges lie one pel inside the rectangle, along the top and left. They are left out
    // of a box under 4 pels either way, which has almost no room inside its border.
    if (pressed || r.right - r.left < 4 || r.top - r.bottom < 4) return;
    canvas.Fill({r.left + 1, r.top - 2, r.right - 1, r.top - 1}, wl::kLight);
    canvas.Fill({r.left + 1, r.bottom + 1, r.left + 2, r.top - 1}, wl::kLight);
}

void ArrowHead(window::Canvas& canvas, const graphics::Rect& r, Direction direction, uint32_t colour) {
    // Three eighths of the shorter side: a 16 x 16 box gives 6 rows, a side of 2 gives 0 and no
    // head.
    const int32_t size = std::min(r.right - r.left, r.top - r.bottom) * 3 / 8;
    if (size <= 0) return;
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t cy = (r.bottom + r.top) / 2;
    // For Up with size 6, row 0 is the tip, 1 pel wide at cy + 3, and row 5 the base, 11 pels wide
    // at cy - 2.
    for (int32_t i = 0; i < size; ++i) {
        // Row i of the head, from its tip: 2i+1 pels across.
        switch (direction) {
            case Direction::Up:
                canvas.Fill({cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, colour);
                break;
            case Direction::Down:
                canvas.Fill({cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, colour);
                break;
            case Direction::Left:
                canvas.Fill({cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, colour);
                break;
            case Direction::Right:
                canvas.Fill({cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, colour);
                break;
        }
    }
}

}  // namespace

void PaintScrollBar(window::Canvas& canvas, const Shape& shape, const Look& look) {
    const Layout layout = ComputeLayout(shape);
    canvas.Fill(canvas.Bounds(), look.enabled ? kTrough : wl::kFace);
    const uint32_t head = look.enabled ? wl::kText : wl::kDisabledText;
    Raised(canvas, layout.arrowDec, look.pressed == Part::ArrowDec);
    Raised(canvas, layout.arrowInc, look.pressed == Part::ArrowInc);
    ArrowHead(canvas, layout.arrowDec, shape.vertical ? Direction::Up : Direction::Left, head);
    ArrowHead(canvas, layout.arrowInc, shape.vertical ? Direction::Down : Direction::Right, head);
    // A disabled bar stops here, with its arrows already drawn in the disabled colour.
    if (!look.enabled) return;
    // The pressed half of the trough is darkened before the slider is drawn, so the slider stays
    // on top.
    if (look.pressed == Part::TroughDec) canvas.Fill(layout.troughDec, wl::kShadow);
    if (look.pressed == Part::TroughInc) canvas.Fill(layout.troughInc, wl::kShadow);
    Raised(canvas, layout.slider, false);
}

}  // namespace platform::controls::scrollbar
