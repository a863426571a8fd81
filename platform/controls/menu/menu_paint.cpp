// Drawing the action bar and the open pull-down from the current items and
// navigator state: the selected item in the highlight colours, disabled items
// greyed, mnemonics underlined and accelerator texts aligned at the right.
#include "controls/menu/menu_window.h"
#include "window/control.h"

namespace platform::controls::menu {
namespace {

namespace look = window::look;

// Both painters measure with UiMeasure and take their rectangles from LayoutBar and
// LayoutPullDown, which the mouse code also calls, so what is drawn is what a click finds. They
// keep nothing between calls: each paint reads the model and the navigator state afresh, so a
// change needs only an invalidation to show. Within an item the highlight goes down before the
// text. TextColour tests for disabled before selected, so a selected disabled item keeps its grey
// text on the highlight.
uint32_t TextColour(const Item& item, bool selected) {
    if (item.IsDisabled()) return look::kDisabledText;
    return selected ? look::kHighlightText : look::kText;
}

}  // namespace

// The width function holds a reference to the font, not a copy, so a measure may be used only as
// long as that font object lives.
TextMeasure UiMeasure() {
    const text::Font& font = look::UiFont();
    return {font.Metrics().lineHeight, font.Metrics().descent,
            [&font](std::string_view utf8) { return static_cast<int32_t>(font.TextWidth(utf8)); }};
}

void PaintBar(window::Canvas& canvas, const MenuWindow& menu) {
    const text::Font& font = look::UiFont();
    const TextMeasure measure = UiMeasure();
    const graphics::Rect bounds = canvas.Bounds();
    canvas.Fill(bounds, look::kFace);
    canvas.Fill({bounds.left, bounds.bottom, bounds.right, bounds.bottom + 1}, look::kShadow);
    const MenuState& state = menu.navigator.State();
    const std::vector<Item>& bar = menu.model.Bar();
    const auto rects = LayoutBar(bar, measure, bounds.top);
    for (size_t i = 0; i < bar.size(); ++i) {
        const bool selected = state.mode != Mode::Inactive && state.bar == i;
        // Leaves the item's lowest row unfilled, so that the highlight does not cover the shadow
        // line when the item reaches down to the bar's edge.
        if (selected) canvas.Fill({rects[i].left, rects[i].bottom + 1, rects[i].right, rects[i].top}, look::kHighlight);
        canvas.Text(font, bar[i].text.label, rects[i].left + kBarPadX, CentredBaseline(rects[i], measure),
                    TextColour(bar[i], selected), bar[i].text.mnemonicOffset);
    }
}

void PaintPullDown(window::Canvas& canvas, const MenuWindow& menu) {
    const text::Font& font = look::UiFont();
    const TextMeasure measure = UiMeasure();
    const MenuState& state = menu.navigator.State();
    // state.bar is used unchecked: call this only while it names an existing bar item.
    const std::vector<Item>& items = menu.model.Bar()[state.bar].pullDown;
    const PullDownLayout layout = LayoutPullDown(items, measure);
    canvas.Fill(canvas.Bounds(), look::kFace);
    canvas.Outline(canvas.Bounds(), look::kBorder, kBorder);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const graphics::Rect& r = layout.items[i];
        if (item.IsSeparator()) {
            // For a separator with bottom 10 and top 16 the middle is 13: the dark line fills row
            // 13 and the light one row 12, just below it.
            const int32_t middle = (r.bottom + r.top) / 2;
            canvas.Fill({r.left + 2, middle, r.right - 2, middle + 1}, look::kShadow);
            canvas.Fill({r.left + 2, middle - 1, r.right - 2, middle}, look::kLight);
            continue;
        }
        // With no item selected the optional is empty and equals no index, so nothing is
        // highlighted.
        const bool selected = state.item == i;
        if (selected) canvas.Fill(r, look::kHighlight);
        const uint32_t colour = TextColour(item, selected);
        const int32_t baseline = CentredBaseline(r, measure);
        if ((item.attribute & MIA_CHECKED) != 0) canvas.Text(font, "\u2713", r.left + 1, baseline, colour);
        canvas.Text(font, item.text.label, r.left + kItemPadX, baseline, colour, item.text.mnemonicOffset);
        if (!item.text.accelerator.empty()) {
            const int32_t x = r.right - kItemPadX - measure.width(item.text.accelerator);
            canvas.Text(font, item.text.accelerator, x, baseline, colour);
        }
    }
}

}  // namespace platform::controls::menu
