// The static control class (WC_STATIC): SS_TEXT, a line of text aligned by
// its DT_ flags; SS_ICON, the pointer resource its text names ("#1"),
// centred and scaled down to fit; SS_FGNDRECT, a rectangle in the foreground
// colour. It never takes the focus and answers no input. Where it puts its
// content comes from the pure functions declared here, tested without a
// window.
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
