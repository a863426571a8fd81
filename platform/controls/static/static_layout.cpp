// Static control geometry.
#include "controls/static/static_layout.h"

#include <algorithm>

#include "platform/window.h"

namespace platform::controls {

// Works out positions in window coordinates, with y counted up from the bottom edge, from nothing
// but the arguments. AlignText places a line by its baseline, and PlaceIcon picks a reduction
// factor and centres the result.
graphics::Point AlignText(ULONG style, int width, int height, int textWidth, const text::FontMetrics& metrics) {
    int x = 0;
    if (style & DT_CENTER) {
        x = (width - textWidth) / 2;
    } else if (style & DT_RIGHT) {
        x = width - textWidth;
    }
    int baseline = height - metrics.ascent;
    if (style & DT_VCENTER) {
        // Height 40, line height 16 and descent 4 put the line's bottom at 12 and its baseline at
        // 16.
        baseline = (height - metrics.lineHeight) / 2 + metrics.descent;
    } else if (style & DT_BOTTOM) {
        baseline = metrics.descent;
    }
    return {x, baseline};
}

IconPlacement PlaceIcon(int width, int height, int iconWidth, int iconHeight) {
    IconPlacement placement;
    if (iconWidth <= 0 || iconHeight <= 0) return placement;
    const int largest = std::max(iconWidth, iconHeight);
    // A 32 x 32 icon in a 20 x 20 window gets factor 2, so 16 x 16 at (2, 2). Stopping at the
    // longer side ends the search even for an empty window.
    int factor = 1;
    while (factor < largest && (iconWidth / factor > width || iconHeight / factor > height)) ++factor;
    const int shownWidth = std::max(iconWidth / factor, 1);
    const int shownHeight = std::max(iconHeight / factor, 1);
    const int left = (width - shownWidth) / 2;
    const int bottom = (height - shownHeight) / 2;
    placement.factor = factor;
    placement.rect = {left, bottom, left + shownWidth, bottom + shownHeight};
    return placement;
}

}  // namespace platform::controls
