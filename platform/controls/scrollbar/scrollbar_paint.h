// Drawing a scroll bar: arrows, trough and slider where ComputeLayout puts
// them; a disabled bar is flat and greyed, without a slider.
#pragma once

#include "controls/scrollbar/scrollbar_geometry.h"
#include "window/canvas.h"

namespace platform::controls::scrollbar {

struct Look {
    bool enabled = true;
    Part pressed = Part::None;
};

void PaintScrollBar(window::Canvas& canvas, const Shape& shape, const Look& look);

}  // namespace platform::controls::scrollbar
