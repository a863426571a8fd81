// Where the parts of a list box lie, as one pure function that painting,
// hit-testing and scrolling all use: a border, the rows from the top down,
// and a vertical scroll bar along the right edge.
#pragma once

#include <optional>

#include "graphics/rect.h"

namespace platform::controls {

inline constexpr int kListBorder = 1;
inline constexpr int kListTextInset = 3;  // pels from a row's left edge to its text

struct ListBoxGeometry {
    graphics::Rect rows;       // the area the rows are drawn in
    graphics::Rect scrollBar;  // where the scroll bar goes (empty when there is no room)
    int rowHeight = 1;
    int visibleRows = 1;       // whole rows that fit, at least 1
};

ListBoxGeometry LayoutListBox(int width, int height, int rowHeight, int scrollBarWidth);

// The rectangle of the row `offset` rows below the top one shown (it may lie
// partly outside `rows`: the last row is drawn cut when it does not fit).
graphics::Rect RowRect(const ListBoxGeometry& geometry, int offset);

// The row offset under window point y: 0 for the top row; negative above the
// rows, visibleRows or more below them.
int RowOffsetAt(const ListBoxGeometry& geometry, int y);

}  // namespace platform::controls
