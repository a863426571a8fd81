// The scroll bar without a window: the parts' rectangles, hit-testing, the
// slider's position under a drag, mouse notifications and the key commands.
#include <gtest/gtest.h>

#include "controls/scrollbar.h"
#include "controls/scrollbar_geometry.h"
#include "platform.h"

namespace kelvo::test {
namespace {

using namespace platform::controls::scrollbar;
using platform::graphics::Rect;

// Rectangles are left, bottom, right, top with y pointing up, so a vertical bar has its decreasing
// arrow at the high end. In each row the five parts cover the bar end to end, and a part with no
// room has zero length instead of being absent.
TEST(ScrollBarGeometry, PartsForShapes) {
    struct Case {
        const char* what;
        Shape shape;
        Rect arrowDec, troughDec, slider, troughInc, arrowInc;
    };
    // The slider's offset is travel times (position - first) / (last - first). For -10..10 at 0,
    // the trough 16..100 less a slider of 16 leaves 68 of travel, half of which is 34, so the
    // slider starts at 50. An empty range has nothing to divide by and keeps the slider at the
    // start.
    const Case cases[] = {
        // 16 x 200, range 0..280: trough 16..184 (168 long), travel 152.
        {"vertical at the top", {true, 16, 200, 0, 280, 0},
         {0, 184, 16, 200}, {0, 184, 16, 184}, {0, 168, 16, 184}, {0, 16, 16, 168}, {0, 0, 16, 16}},
        {"vertical in the middle", {true, 16, 200, 0, 280, 140},
         {0, 184, 16, 200}, {0, 108, 16, 184}, {0, 92, 16, 108}, {0, 16, 16, 92}, {0, 0, 16, 16}},
        {"vertical at the bottom", {true, 16, 200, 0, 280, 280},
         {0, 184, 16, 200}, {0, 32, 16, 184}, {0, 16, 16, 32}, {0, 16, 16, 16}, {0, 0, 16, 16}},
        // 300 x 16, range 0..340, position 1: offset 252 * 1 / 340 rounds to 1.
        {"horizontal near the left", {false, 300, 16, 0, 340, 1},
         {0, 0, 16, 16}, {16, 0, 17, 16}, {17, 0, 33, 16}, {33, 0, 284, 16}, {284, 0, 300, 16}},
        {"a range not starting at 0", {false, 116, 16, -10, 10, 0},
         {0, 0, 16, 16}, {16, 0, 50, 16}, {50, 0, 66, 16}, {66, 0, 100, 16}, {100, 0, 116, 16}},
        {"an empty range", {true, 16, 100, 0, 0, 0},
         {0, 84, 16, 100}, {0, 84, 16, 84}, {0, 68, 16, 84}, {0, 16, 16, 68}, {0, 0, 16, 16}},
        // Too short for two square arrows: each takes half, no trough, no slider.
        {"shorter than two arrows", {true, 16, 20, 0, 50, 25},
         {0, 10, 16, 20}, {0, 10, 16, 10}, {0, 10, 16, 10}, {0, 10, 16, 10}, {0, 0, 16, 10}},
        // A trough shorter than the thickness: the slider fills it.
        {"a slider longer than the trough", {true, 16, 40, 0, 50, 25},
         {0, 24, 16, 40}, {0, 24, 16, 24}, {0, 16, 16, 24}, {0, 16, 16, 16}, {0, 0, 16, 16}},
    };
    for (const Case& c : cases) {
        const Layout layout = ComputeLayout(c.shape);
        EXPECT_EQ(layout.arrowDec, c.arrowDec) << c.what;
        EXPECT_EQ(layout.troughDec, c.troughDec) << c.what;
        EXPECT_EQ(layout.slider, c.slider) << c.what;
        EXPECT_EQ(layout.troughInc, c.troughInc) << c.what;
        EXPECT_EQ(layout.arrowInc, c.arrowInc) << c.what;
    }
}

TEST(ScrollBarGeometry, HitTestAndDragPositionAgreeWithTheLayout) {
    const Shape shape{true, 16, 200, 0, 280, 140};
    const Layout layout = ComputeLayout(shape);
    struct Case {
        int32_t y;
        Part part;
    };
    // The rows test both sides of each boundary: a part owns its lower edge but not its upper one.
    // At 184 the arrow is hit and at 183 the trough, while 200 is already past the bar.
    const Case cases[] = {{199, Part::ArrowDec}, {184, Part::ArrowDec}, {183, Part::TroughDec}, {108, Part::TroughDec},
                          {107, Part::Slider},   {92, Part::Slider},    {91, Part::TroughInc}, {16, Part::TroughInc},
                          {15, Part::ArrowInc},  {0, Part::ArrowInc},   {200, Part::None},     {-1, Part::None}};
    for (const Case& c : cases) EXPECT_EQ(HitTest(layout, {8, c.y}), c.part) << c.y;
    // x runs from 0 to 15 on a bar 16 wide, so 16 misses although y lies on the slider.
    EXPECT_EQ(HitTest(layout, {16, 100}), Part::None);

    EXPECT_EQ(SliderOffset(shape, layout), 76);
    EXPECT_EQ(PositionForOffset(shape, layout, 76), 140);
    EXPECT_EQ(PositionForOffset(shape, layout, 0), 0);
    EXPECT_EQ(PositionForOffset(shape, layout, 152), 280);
    // Offsets outside 0..152 are clamped to the ends of the range, which is what lets a drag run
    // past the trough.
    EXPECT_EQ(PositionForOffset(shape, layout, -40), 0);
    EXPECT_EQ(PositionForOffset(shape, layout, 500), 280);
    // Distance is counted from the decreasing end of the trough. Row 183 is its topmost row and
    // gives 0; row 107, the slider's first, gives 76.
    EXPECT_EQ(DistanceAlong(shape, layout, {8, 183}), 0);
    EXPECT_EQ(DistanceAlong(shape, layout, {8, 107}), SliderOffset(shape, layout));
    // Every position survives the trip to pels and back where the travel is
    // at least as long as the range.
    const Shape fine{false, 400, 16, 0, 100, 0};
    const Layout fineLayout = ComputeLayout(fine);
    for (int32_t p = 0; p <= 100; ++p) {
        Shape at = fine;
        at.position = p;
        // The conversion back gets the shape whose position is still 0, so the result can only
        // come from the offset. The travel here is 352 pels for 100 steps.
        EXPECT_EQ(PositionForOffset(fine, fineLayout, SliderOffset(at, fineLayout)), p);
    }
}

TEST(ScrollBarInput, ArrowsAndTroughGiveLineAndPageCommandsThenEndScroll) {
    const Shape shape{true, 16, 200, 0, 280, 140};
    struct Case {
        int32_t y;
        USHORT command;
    };
    // With the slider at 92..108, y 150 lies in the trough above it and 40 in the trough below it.
    const Case cases[] = {{190, SB_LINEUP}, {5, SB_LINEDOWN}, {150, SB_PAGEUP}, {40, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        Tracker tracker;
        // The position sent is the shape's current one; working out the new position is left to
        // the owner.
        EXPECT_EQ(tracker.ButtonDown(shape, {8, c.y}), (Notifications{{c.command, 140}})) << c.y;
        EXPECT_TRUE(tracker.Active());
        // Moving onto the slider while an arrow or the trough is held does not start a drag, and
        // releasing there still ends the scroll.
        EXPECT_EQ(tracker.MouseMove(shape, {8, 100}), Notifications{});
        EXPECT_EQ(tracker.ButtonUp(shape, {8, 100}), (Notifications{{SB_ENDSCROLL, 140}}));
        EXPECT_FALSE(tracker.Active());
        // A release without a press gives nothing, so SB_ENDSCROLL is sent once for each press.
        EXPECT_EQ(tracker.ButtonUp(shape, {8, 100}), Notifications{});
    }
    const Shape horizontal{false, 300, 16, 0, 340, 0};
    Tracker tracker;
    EXPECT_EQ(tracker.ButtonDown(horizontal, {295, 8}), (Notifications{{SB_LINERIGHT, 0}}));
}

TEST(ScrollBarInput, DraggingTheSliderTracksAndReleasePositions) {
    const Shape shape{true, 16, 200, 0, 280, 140};
    Tracker tracker;
    // Taken 4 pels below the slider's top edge (y 107).
    EXPECT_EQ(tracker.ButtonDown(shape, {8, 103}), Notifications{});
    // Taking hold of the slider notifies nobody, but the drag position is already set, to the
    // shape's position.
    EXPECT_EQ(tracker.DragPosition(), 140);
    // Moved 38 pels down: offset 114 of 152 is position 210.
    EXPECT_EQ(tracker.MouseMove(shape, {8, 65}), (Notifications{{SB_SLIDERTRACK, 210}}));
    EXPECT_EQ(tracker.MouseMove(shape, {20, 65}), Notifications{});  // same place: nothing new
    EXPECT_EQ(tracker.DragPosition(), 210);
    // Far past the end, then released further up at offset 0.
    EXPECT_EQ(tracker.MouseMove(shape, {8, -300}), (Notifications{{SB_SLIDERTRACK, 280}}));
    // The pointer is 3 pels into the trough and the grip was 4 into the slider, so the offset is
    // -1, clamped to 0. The release first reports this unseen position as a track, then as the
    // final one. SB_ENDSCROLL still carries 140, because the shape passed in has not moved.
    EXPECT_EQ(tracker.ButtonUp(shape, {8, 180}),
              (Notifications{{SB_SLIDERTRACK, 0}, {SB_SLIDERPOSITION, 0}, {SB_ENDSCROLL, 140}}));
    EXPECT_EQ(tracker.DragPosition(), std::nullopt);

    Tracker still;
    still.ButtonDown(shape, {8, 100});
    // Without any movement there is no track notification, but the final position is still sent.
    EXPECT_EQ(still.ButtonUp(shape, {8, 100}), (Notifications{{SB_SLIDERPOSITION, 140}, {SB_ENDSCROLL, 140}}));
}

TEST(ScrollBarInput, KeyDownsOfTheBarsKeysGiveCommandsKeyUpsNothing) {
    // Builds the two parameters of a WM_CHAR message: flags in the low half of the first, the
    // virtual key in the high half of the second.
    auto key = [](USHORT vk, USHORT flags = KC_VIRTUALKEY) {
        return std::pair{MPFROM2SHORT(flags, 1), MPFROM2SHORT(0, vk)};
    };
    struct Case {
        bool vertical;
        USHORT vk;
        std::optional<USHORT> command;
    };
    // The arrow keys belong to one direction each, while the page keys work in both. Home and End
    // give no command.
    const Case cases[] = {
        {true, VK_UP, SB_LINEUP},         {true, VK_DOWN, SB_LINEDOWN},      {true, VK_PAGEUP, SB_PAGEUP},
        {true, VK_PAGEDOWN, SB_PAGEDOWN}, {true, VK_LEFT, std::nullopt},     {true, VK_HOME, std::nullopt},
        {false, VK_LEFT, SB_LINELEFT},    {false, VK_RIGHT, SB_LINERIGHT},   {false, VK_PAGEUP, SB_PAGELEFT},
        {false, VK_PAGEDOWN, SB_PAGERIGHT}, {false, VK_UP, std::nullopt},    {false, VK_END, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto [mp1, mp2] = key(c.vk);
        EXPECT_EQ(CommandForKey(c.vertical, mp1, mp2), c.command) << c.vertical << " " << c.vk;
        const auto [upMp1, upMp2] = key(c.vk, KC_VIRTUALKEY | KC_KEYUP);
        EXPECT_EQ(CommandForKey(c.vertical, upMp1, upMp2), std::nullopt) << c.vertical << " " << c.vk;
    }
    // The virtual key counts only with KC_VIRTUALKEY.
    const auto [mp1, mp2] = key(VK_UP, KC_CHAR);
    // The key value is that of VK_UP, but the flags mark it as a character, so it must not scroll.
    EXPECT_EQ(CommandForKey(true, mp1, mp2), std::nullopt);
}

}  // namespace
}  // namespace kelvo::test
