// Push button geometry.
#include "controls/button/button_layout.h"

#include <algorithm>

namespace platform::controls {

// Works from the outside in, with y counted upwards: the outline, the face within it, the focus
// mark 3 pels further in, then text centred in the whole button. The clamps keep a rectangle from
// turning inside out in a tiny button.
ButtonParts LayoutButton(int width, int height, bool isDefault, bool pressed, int textWidth,
                         const text::FontMetrics& metrics) {
    ButtonParts parts;
    parts.outer = {0, 0, std::max(width, 0), std::max(height, 0)};
    parts.border = isDefault ? 2 : 1;
    const int b = parts.border;
    parts.face = {b, b, std::max(width - b, b), std::max(height - b, b)};
    constexpr int kFocusInset = 3;
    parts.focus = {parts.face.left + kFocusInset, parts.face.bottom + kFocusInset,
                   std::max(parts.face.right - kFocusInset, parts.face.left + kFocusInset),
                   std::max(parts.face.top - kFocusInset, parts.face.bottom + kFocusInset)};
    const int shift = pressed ? 1 : 0;
    // With height 24, line height 15 and descent 3 the baseline is 4 + 3 = 7, or 6 while pressed.
    parts.text = {(width - textWidth) / 2 + shift, (height - metrics.lineHeight) / 2 + metrics.descent - shift};
    return parts;
}

}  // namespace platform::controls
