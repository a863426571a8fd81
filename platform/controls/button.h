// The push button class (WC_BUTTON): a click (press and release over it),
// Space or Enter while it has the focus, or BM_CLICK press it, which posts
// WM_COMMAND with its id to its owner, or WM_HELP for a BS_HELP button.
// BS_DEFAULT draws it with a thick border, and the focus shows as a dotted
// frame inside it. Its parts come from one pure function, declared here so
// that it is tested without a window.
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

// The border (thicker for BS_DEFAULT), the face inside it, the focus mark and
// where the text goes (centred; one pel down and right while pressed).
ButtonParts LayoutButton(int width, int height, bool isDefault, bool pressed, int textWidth,
                         const text::FontMetrics& metrics);

}  // namespace platform::controls
