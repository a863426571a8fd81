// Menu geometry from text widths and the line height alone, so that it can be
// checked without a font.
#include "controls/menu_layout.h"

#include <algorithm>

namespace platform::controls::menu {

// Turns item texts into rectangles whose y grows upwards from the window's lower edge. Both
// layouts give one rectangle per item, in item order, so an index from HitTest over them is also
// the item's index. Nothing is kept between calls: the same items and measure must be passed to
// painting and hit-testing for them to agree.
int32_t CentredBaseline(const graphics::Rect& rect, const TextMeasure& measure) {
    // Bottom 0, top 20, line height 14 and descent 3 give 0 + 3 + 3 = 6.
    return rect.bottom + (rect.top - rect.bottom - measure.lineHeight) / 2 + measure.descent;
}

std::vector<graphics::Rect> LayoutBar(const std::vector<Item>& bar, const TextMeasure& measure, int32_t barHeight) {
    std::vector<graphics::Rect> rects;
    rects.reserve(bar.size());
    int32_t x = 0;
    for (const Item& item : bar) {
        const int32_t width = measure.width(item.text.label) + 2 * kBarPadX;
        rects.push_back({x, 0, x + width, barHeight});
        x += width;
    }
    return rects;
}

PullDownLayout LayoutPullDown(const std::vector<Item>& items, const TextMeasure& measure) {
    PullDownLayout layout;
    const int32_t textHeight = measure.lineHeight + 2 * kItemPadY;
    int32_t labels = 0;
    int32_t accelerators = 0;
    int32_t height = 0;
    for (const Item& item : items) {
        height += item.IsSeparator() ? kSeparatorHeight : textHeight;
        if (item.IsSeparator()) continue;
        labels = std::max(labels, measure.width(item.text.label));
        if (!item.text.accelerator.empty()) {
            accelerators = std::max(accelerators, measure.width(item.text.accelerator));
        }
    }
    // Without accelerators the gap is dropped too. Labels of 50 and accelerators of 30 give 104
    // here, and a layout width of 104 + 24 + 2 = 130.
    const int32_t columns = accelerators > 0 ? labels + kAcceleratorGap + accelerators : labels;
    layout.width = columns + 2 * kItemPadX + 2 * kBorder;
    layout.height = height + 2 * kBorder;
    // Heights were summed by the same rule, so the last item ends exactly at kBorder.
    int32_t top = layout.height - kBorder;
    layout.items.reserve(items.size());
    for (const Item& item : items) {
        const int32_t bottom = top - (item.IsSeparator() ? kSeparatorHeight : textHeight);
        layout.items.push_back({kBorder, bottom, layout.width - kBorder, top});
        top = bottom;
    }
    return layout;
}

std::optional<size_t> HitTest(const std::vector<graphics::Rect>& rects, graphics::Point point) {
    for (size_t i = 0; i < rects.size(); ++i) {
        const graphics::Rect& r = rects[i];
        // Half-open edges give a shared edge to one item only: the right-hand or upper one.
        if (point.x >= r.left && point.x < r.right && point.y >= r.bottom && point.y < r.top) return i;
    }
    return std::nullopt;
}

}  // namespace platform::controls::menu
