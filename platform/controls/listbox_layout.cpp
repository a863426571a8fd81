// List box geometry.
#include "controls/listbox_layout.h"

#include <algorithm>

namespace platform::controls {

// Splits the box into border, rows and bar, with y growing upward and rows counted down from
// rows.top. The clamps stop a tiny window from producing inverted rectangles, and the bar takes at
// most half the inner width.
ListBoxGeometry LayoutListBox(int width, int height, int rowHeight, int scrollBarWidth) {
    ListBoxGeometry g;
    g.rowHeight = std::max(rowHeight, 1);
    const graphics::Rect inner{kListBorder, kListBorder, std::max(width - kListBorder, kListBorder),
                               std::max(height - kListBorder, kListBorder)};
    const int barWidth = std::clamp(scrollBarWidth, 0, static_cast<int>(inner.Width()) / 2);
    g.scrollBar = graphics::Rect{inner.right - barWidth, inner.bottom, inner.right, inner.top};
    if (g.scrollBar.IsEmpty()) g.scrollBar = {};
    g.rows = graphics::Rect{inner.left, inner.bottom, inner.right - barWidth, inner.top};
    g.visibleRows = std::max(static_cast<int>(g.rows.Height()) / g.rowHeight, 1);
    return g;
}

graphics::Rect RowRect(const ListBoxGeometry& g, int offset) {
    const int top = g.rows.top - offset * g.rowHeight;
    return {g.rows.left, top - g.rowHeight, g.rows.right, top};
}

int RowOffsetAt(const ListBoxGeometry& g, int y) {
    const int fromTop = g.rows.top - 1 - y;
    // Plain division would round towards row 0. With 16-pel rows, y = top gives -1 and y = top +
    // 16 gives -2.
    if (fromTop < 0) return -1 - (-fromTop - 1) / g.rowHeight;
    return fromTop / g.rowHeight;
}

}  // namespace platform::controls
