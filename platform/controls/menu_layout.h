// Where the parts of a menu lie: the action bar's items from left to right, a
// pull-down's items from the top down with the accelerator texts at the
// right. Painting and hit-testing both take their rectangles from here, in
// pels of the window drawn in, origin at its lower-left corner.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "controls/menu_model.h"
#include "graphics/rect.h"

namespace platform::controls::menu {

struct TextMeasure {
    int32_t lineHeight = 0;
    int32_t descent = 0;
    std::function<int32_t(std::string_view)> width;
};

inline constexpr int32_t kBarPadX = 8;      // on each side of an action bar text
inline constexpr int32_t kItemPadX = 12;    // pull-down texts from its edges
inline constexpr int32_t kItemPadY = 3;
inline constexpr int32_t kAcceleratorGap = 24;  // least room between a label and its accelerator text
inline constexpr int32_t kSeparatorHeight = 7;
inline constexpr int32_t kBorder = 1;       // a pull-down's frame line

// One rectangle per action bar item, as high as the bar; items are laid side
// by side from the left whatever the bar's width.
std::vector<graphics::Rect> LayoutBar(const std::vector<Item>& bar, const TextMeasure& measure, int32_t barHeight);

// The baseline that centres one line of text in `rect`.
int32_t CentredBaseline(const graphics::Rect& rect, const TextMeasure& measure);

struct PullDownLayout {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<graphics::Rect> items;  // one per item, separators included
};

PullDownLayout LayoutPullDown(const std::vector<Item>& items, const TextMeasure& measure);

// The index of the rectangle holding the point, if any.
std::optional<size_t> HitTest(const std::vector<graphics::Rect>& rects, graphics::Point point);

}  // namespace platform::controls::menu
