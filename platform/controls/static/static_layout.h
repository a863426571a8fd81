// Where a static control puts its content, as pure functions: a line of text
// aligned by its DT_ flags, and an icon centred and scaled down by a whole
// factor when it does not fit.
#pragma once

#include "graphics/rect.h"
#include "platform/types.h"
#include "text/font.h"

namespace platform::controls {

// The origin of the first character (x) and the baseline (y) of a line
// `textWidth` pels wide in a window of width x height: left and top unless
// DT_CENTER / DT_RIGHT and DT_VCENTER / DT_BOTTOM say otherwise.
graphics::Point AlignText(ULONG style, int width, int height, int textWidth, const text::FontMetrics& metrics);

struct IconPlacement {
    int factor = 1;       // the icon is shown at 1 / factor of its size
    graphics::Rect rect;  // where it lands, centred in the window
};

// The smallest whole factor at which the icon fits (at most its own size, so
// a tiny window still shows one pel), centred.
IconPlacement PlaceIcon(int width, int height, int iconWidth, int iconHeight);

}  // namespace platform::controls
