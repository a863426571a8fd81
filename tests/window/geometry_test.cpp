// The pure pieces of the window system: rectangle subtraction, the frame's
// layout, the scroll plan, the pointer format and tilde mnemonics.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "text/font.h"
#include "window/control.h"
#include "window/frame.h"
#include "window/geometry.h"
#include "window/pointer.h"
#include "support/pointer_file.h"

namespace kelvo::test {
namespace {

using platform::graphics::Rect;
using namespace platform::window;
namespace text = platform::text;
namespace display = platform::display;

int64_t Area(const std::vector<Rect>& rects) {
    int64_t area = 0;
    for (const Rect& r : rects) area += r.Width() * r.Height();
    return area;
}

bool Covers(const std::vector<Rect>& rects, int32_t x, int32_t y) {
    return std::any_of(rects.begin(), rects.end(),
                       [&](const Rect& r) { return x >= r.left && x < r.right && y >= r.bottom && y < r.top; });
}

// Every pel of the frame is in exactly one of what Subtract leaves and the
// hole, whatever the overlap.
TEST(Region, SubtractLeavesExactlyThePelsOutsideTheHole) {
    const Rect from{0, 0, 10, 8};
    for (const Rect hole : {Rect{2, 2, 5, 5}, Rect{-3, -3, 4, 20}, Rect{0, 0, 10, 8}, Rect{20, 20, 30, 30},
                            Rect{3, -1, 6, 9}, Rect{9, 7, 12, 12}}) {
        const std::vector<Rect> left = Subtract({from}, hole);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                const bool inHole = x >= hole.left && x < hole.right && y >= hole.bottom && y < hole.top;
                EXPECT_EQ(Covers(left, x, y), !inHole) << x << "," << y;
            }
        }
        const Rect cut = Intersect(from, hole);
        EXPECT_EQ(Area(left), 80 - cut.Width() * cut.Height()) << "pieces overlap";
    }
}

TEST(FrameLayout, MenuOnTopScrollBarsRightAndBottomClientInTheRest) {
    const FrameLayout l = LayOutFrame(300, 200, {true, true, true}, 20, 16);
    EXPECT_EQ(l.menu, (Rect{0, 180, 300, 200}));
    EXPECT_EQ(l.vertScroll, (Rect{284, 16, 300, 180}));
    EXPECT_EQ(l.horzScroll, (Rect{0, 0, 284, 16}));
    EXPECT_EQ(l.corner, (Rect{284, 0, 300, 16}));
    EXPECT_EQ(l.client, (Rect{0, 16, 284, 180}));

    const FrameLayout bare = LayOutFrame(300, 200, {false, false, false}, 20, 16);
    EXPECT_EQ(bare.client, (Rect{0, 0, 300, 200}));
    EXPECT_TRUE(bare.menu.IsEmpty() && bare.vertScroll.IsEmpty() && bare.corner.IsEmpty());

    // Too small for its parts: nothing turns negative.
    const FrameLayout tiny = LayOutFrame(10, 12, {true, true, true}, 20, 16);
    for (const Rect& r : {tiny.menu, tiny.vertScroll, tiny.horzScroll, tiny.client, tiny.corner}) {
        EXPECT_GE(r.Width(), 0);
        EXPECT_GE(r.Height(), 0);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.bottom, 0);
        EXPECT_LE(r.right, 10);
        EXPECT_LE(r.top, 12);
    }
}

TEST(ScrollPlan, KeepsTheMovedPelsAndUncoversTheStripLeftBehind) {
    const Rect area{0, 0, 40, 30};
    struct Case {
        int32_t dx, dy;
        Rect kept, uncovered;
    };
    const Case cases[] = {
        {0, 5, {0, 5, 40, 30}, {0, 0, 40, 5}},        // contents up: a strip at the bottom
        {0, -5, {0, 0, 40, 25}, {0, 25, 40, 30}},     // down: at the top
        {7, 0, {7, 0, 40, 30}, {0, 0, 7, 30}},        // right: at the left
        {-7, 0, {0, 0, 33, 30}, {33, 0, 40, 30}},     // left: at the right
        {3, 4, {3, 4, 40, 30}, {0, 0, 40, 30}},       // both: the strips' bounding rectangle
        {0, 30, {}, area},                            // as large as the window
        {0, -45, {}, area},                           // larger
        {-40, 0, {}, area},
        {0, 0, area, {}},
    };
    for (const Case& c : cases) {
        const ScrollPlan plan = PlanScroll(area, c.dx, c.dy);
        EXPECT_EQ(plan.kept, c.kept) << c.dx << "," << c.dy;
        EXPECT_EQ(plan.uncovered, c.uncovered) << c.dx << "," << c.dy;
    }
    EXPECT_EQ(PlanScroll({10, 10, 20, 20}, 0, 3).uncovered, (Rect{10, 10, 20, 13}));
}

// A 2 by 2 pointer: XOR set at (0, 0), AND set in the bottom row and at (1, 1).
std::vector<BYTE> TinyPointer() {
    return PointerFile(2, 2, [](int x, int y) { return PointerPel{.andBit = y == 0 || x == 1, .xorBit = x + y == 0}; });
}

TEST(Pointer, DecodesBothMasksAndRefusesWhatDoesNotFit) {
    const std::vector<BYTE> bytes = TinyPointer();
    const auto image = DecodePointer(bytes.data(), static_cast<ULONG>(bytes.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->Xor(0, 0), 1);
    EXPECT_EQ(image->Xor(1, 0), 0);
    EXPECT_EQ(image->And(0, 0), 1);
    EXPECT_EQ(image->And(1, 0), 1);
    EXPECT_EQ(image->And(0, 1), 0);
    EXPECT_EQ(image->And(1, 1), 1);

    const display::Icon icon = ToIcon(*image);
    EXPECT_EQ(icon.argb[0], 0xFFFFFFFFu);  // inverting: opaque white
    EXPECT_EQ(icon.argb[1], 0u);           // transparent
    EXPECT_EQ(icon.argb[2], 0xFF000000u);  // AND 0: black

    EXPECT_FALSE(DecodePointer(bytes.data(), static_cast<ULONG>(bytes.size() - 1)));  // bits cut short
    EXPECT_FALSE(DecodePointer(nullptr, 100));
    std::vector<BYTE> odd = bytes;
    odd[20] = 3;  // an odd double height
    EXPECT_FALSE(DecodePointer(odd.data(), static_cast<ULONG>(odd.size())));
    std::vector<BYTE> far = bytes;
    far[13] = 0x7F;  // bits far past the end
    EXPECT_FALSE(DecodePointer(far.data(), static_cast<ULONG>(far.size())));
}

TEST(Mnemonic, TildeMarksTheNextCharacterOnce) {
    struct Case {
        const char* text;
        const char* plain;
        size_t offset;
        char32_t mnemonic;
    };
    const Case cases[] = {
        {"~File", "File", 0, U'f'},        {"E~xit", "Exit", 1, U'x'},
        {"A~~B", "A~B", text::kNoMnemonic, 0}, {"end~", "end", text::kNoMnemonic, 0},
        {"~a~b", "ab", 0, U'a'},           {"Plain", "Plain", text::kNoMnemonic, 0},
    };
    for (const Case& c : cases) {
        size_t offset = 0;
        EXPECT_EQ(StripMnemonic(c.text, &offset), c.plain) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
        EXPECT_EQ(MnemonicOf(c.text), c.mnemonic) << c.text;
    }
}

}  // namespace
}  // namespace kelvo::test
