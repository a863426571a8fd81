// The pure pel layer: blit clipping, fills and line conversion, on surfaces
// with no handle behind them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/convert.h"
#include "graphics/fill.h"

namespace kelvo::test {
namespace {

using platform::graphics::Blit;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Surface;

// Numbered pels all start with 0x10, so none of them can be mistaken for this value.
constexpr uint32_t kUntouched = 0xAAAAAA;
constexpr Rect kNoClip{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Every pel names its own place, so a misplaced copy shows.
Surface Numbered(int32_t width, int32_t height) {
    Surface s(width, height);
    // Pel (3, 2) holds 0x100302. Heights must stay below 257, or y would spill into the bits of x.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) s.At(x, y) = 0x100000u | static_cast<uint32_t>(x << 8 | y);
    return s;
}

// Rectangles are given as left, bottom, right, top, with right and top exclusive. The origin is
// the source pel that maps to the target's lower-left corner, even when that corner is itself
// clipped away.
struct BlitCase {
    const char* name;
    Rect target;
    Rect clip;
    Point origin;
    Rect expected;  // the target pels that receive source pels
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class BlitClipping : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitClipping, CopiesExactlyTheMappedPelsAndLeavesTheRest) {
    const BlitCase& c = GetParam();
    const Surface source = Numbered(8, 6);
    Surface target(12, 12, kUntouched);

    // Blit returns the rectangle it really wrote, after clipping to the clip, the target surface
    // and the source.
    EXPECT_EQ(Blit(target, c.target, c.clip, source, c.origin), c.expected);

    for (int32_t y = 0; y < target.height; ++y) {
        for (int32_t x = 0; x < target.width; ++x) {
            const bool inside = x >= c.expected.left && x < c.expected.right && y >= c.expected.bottom &&
                                y < c.expected.top;
            // The sum is done in 64 bits because target.left can be INT32_MIN: for x = 3 the
            // difference is 2147483651, and adding the origin INT32_MIN brings it back to 3. The
            // source is read only for inside pels, since other positions may map outside it.
            const uint32_t want = inside ? source.At(static_cast<int32_t>(int64_t{x} - c.target.left + c.origin.x),
                                                     static_cast<int32_t>(int64_t{y} - c.target.bottom + c.origin.y))
                                         : kUntouched;
            ASSERT_EQ(target.At(x, y), want) << "at " << x << "," << y;
        }
    }
}

// The source is 8 x 6 and the target surface 12 x 12. With origin (4, 3) only 8 - 4 = 4 columns
// and 6 - 3 = 3 rows remain, hence {0, 0, 4, 3}. With origin (-2, -1) the first two columns and
// the first row have no source, so the copy starts at (4, 3) instead of (2, 2). The lambda turns
// each name into part of the test's name, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlitClipping,
    ::testing::Values(
        BlitCase{"WholeSource", {1, 1, 9, 7}, kNoClip, {0, 0}, {1, 1, 9, 7}},
        BlitCase{"SourcePastTheBitmapsEdge", {0, 0, 6, 6}, kNoClip, {4, 3}, {0, 0, 4, 3}},
        BlitCase{"NegativeSourceOrigin", {2, 2, 8, 8}, kNoClip, {-2, -1}, {4, 3, 8, 8}},
        BlitCase{"TargetPartlyOutside", {-3, -2, 5, 4}, kNoClip, {0, 0}, {0, 0, 5, 4}},
        // A paint's target is one pel wider and higher than the picture: the
        // extra column and row map past the source and keep their pels.
        BlitCase{"OneExtraColumnAndRow", {2, 3, 11, 10}, kNoClip, {0, 0}, {2, 3, 10, 9}},
        BlitCase{"ClipRectangle", {0, 0, 8, 6}, {2, 1, 5, 4}, {0, 0}, {2, 1, 5, 4}},
        BlitCase{"ZeroWidth", {3, 3, 3, 7}, kNoClip, {0, 0}, {}},
        BlitCase{"Inverted", {5, 5, 2, 2}, kNoClip, {0, 0}, {}},
        BlitCase{"SourceWhollyOutside", {0, 0, 4, 4}, kNoClip, {8, 0}, {}},
        BlitCase{"ExtremeCoordinates", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, kNoClip,
                 {INT32_MIN, INT32_MIN}, {0, 0, 8, 6}}),
    [](const auto& param) { return std::string(param.param.name); });

// Scrolling copies within one surface; rows must not be overwritten before
// they are read, whichever way the copy goes.
TEST(BlitWithinOneSurface, OverlappingCopiesMatchACopyFromASnapshot) {
    struct Move {
        Rect target;
        Point origin;
    };
    // The moves go right 1 and up 2, left 1 and down 2, and up 1 over full rows. Moving up needs
    // the highest row copied first and moving down the lowest, so no single fixed row order passes
    // all three.
    for (const Move move : {Move{{1, 2, 6, 6}, {0, 0}}, Move{{0, 0, 5, 4}, {1, 2}}, Move{{0, 1, 6, 6}, {0, 0}}}) {
        Surface surface = Numbered(6, 6);
        const Surface snapshot = surface;
        Surface expected = surface;
        // The expected result comes from Blit itself with a separate source, so this test checks
        // only the overlap; the mapping is covered by BlitClipping.
        Blit(expected, move.target, kNoClip, snapshot, move.origin);

        Blit(surface, move.target, kNoClip, surface, move.origin);
        EXPECT_EQ(surface.pels, expected.pels);
    }
}

TEST(Fill, FillsOnlyTheRectangleInsideClipAndSurface) {
    Surface s(6, 4, kUntouched);
    // Left is max(-2, 1) = 1, bottom max(1, 0) = 1, right min(4, 6) = 4 and top min(9, 3) = 3.
    EXPECT_EQ(platform::graphics::Fill(s, {-2, 1, 4, 9}, {1, 0, 6, 3}, 0x123456), (Rect{1, 1, 4, 3}));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(s.At(x, y), (x >= 1 && x < 4 && y >= 1 && y < 3) ? 0x123456u : kUntouched) << x << "," << y;

    // An inverted rectangle is empty and its corners are not swapped. Pel (2, 2) lies between them
    // and would turn 0 if they were.
    EXPECT_TRUE(platform::graphics::Fill(s, {4, 3, 1, 1}, kNoClip, 0).IsEmpty());
    EXPECT_EQ(s.At(2, 2), 0x123456u);
}

TEST(LineConversion, IndicesGoThroughTheTableStoredBlueGreenRed) {
    RGB entries[256]{};
    // The first byte of an entry is blue and ends up lowest in the pel, so {0x01, 0x02, 0x03}
    // becomes 0x030201.
    entries[0] = {0x01, 0x02, 0x03};
    entries[7] = {0x11, 0x22, 0x33};
    entries[255] = {0xFF, 0x00, 0x80};
    const auto table = platform::graphics::MakePelTable(entries);

    const std::vector<uint8_t> indices{7, 0, 255, 7, 0xEE};
    // Conversion must stop at the end of the output, leaving the fifth index unused.
    std::vector<uint32_t> out(4, kUntouched);  // one index more than pels
    platform::graphics::ConvertIndexedLine(indices, table, out);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x332211, 0x030201, 0x8000FF, 0x332211}));

    const std::vector<uint8_t> bgr{0x11, 0x22, 0x33, 0xFF, 0x00, 0x80};
    std::vector<uint32_t> pels(2);
    platform::graphics::ConvertBgrLine(bgr, pels);
    EXPECT_EQ(pels, (std::vector<uint32_t>{0x332211, 0x8000FF}));
}

TEST(LineConversion, StoredLinesArePaddedToFourBytes) {
    EXPECT_EQ(platform::graphics::LineStride(13, 8), 16u);
    EXPECT_EQ(platform::graphics::LineStride(104, 8), 104u);
    // Five pels of 24 bits take 15 bytes, rounded up to 16; four take 12, which needs no padding.
    EXPECT_EQ(platform::graphics::LineStride(5, 24), 16u);
    EXPECT_EQ(platform::graphics::LineStride(4, 24), 12u);
}

}  // namespace
}  // namespace kelvo::test
