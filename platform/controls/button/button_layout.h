// The parts of a push button, as one pure function: its border (thicker for
// BS_DEFAULT), the face inside it, the focus mark and where the text goes
// (centred; one pel down and right while pressed).
#pragma once

#include "graphics/rect.h"
#include "text/font.h"

namespace platform::controls {

struct ButtonParts {
    graphics::Rect outer;   // the whole button
    int border = 1;         // thickness of the dark outline
    graphics::Rect face;    // inside the outline, with its 3-D edges
    graphics::Rect focus;   // the focus mark's outline
    graphics::Point text;   // the first character's origin and the baseline
};

ButtonParts LayoutButton(int width, int height, bool isDefault, bool pressed, int textWidth,
                         const text::FontMetrics& metrics);

}  // namespace platform::controls
