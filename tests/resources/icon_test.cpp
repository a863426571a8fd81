// The icon resource in the pointer format: its header, its size, and its pels
// read back from the two masks.
#include <gtest/gtest.h>

#include "resources/resources.h"

namespace kelvo::test {
namespace {

unsigned Word(size_t off) { return IconResource[off] | IconResource[off + 1] << 8; }
unsigned long Long(size_t off) { return Word(off) | static_cast<unsigned long>(Word(off + 2)) << 16; }

// 'X' inverts, 'B' black, '.' transparent, 'W' white; y counts from the top.
char Pel(int x, int yFromTop) {
    const int row = 63 - yFromTop;
    const auto bit = [&](int maskRow) {
        return (IconResource[32 + static_cast<size_t>(maskRow) * 8 + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
    };
    const int xorBit = bit(row), andBit = bit(64 + row);
    return andBit ? (xorBit ? 'X' : '.') : (xorBit ? 'W' : 'B');
}

TEST(IconTest, HeaderOfThePointerFormat) {
    EXPECT_EQ(IconResource.size(), 1056u);
    EXPECT_EQ(IconResource[0], 'I');
    EXPECT_EQ(IconResource[1], 'C');
    EXPECT_EQ(Long(2), 1056u);
    EXPECT_EQ(Word(6), 32u);
    EXPECT_EQ(Word(8), 32u);
    EXPECT_EQ(Long(10), 32u);
    EXPECT_EQ(Long(14), 12u);   // cbFix
    EXPECT_EQ(Word(18), 64u);   // cx
    EXPECT_EQ(Word(20), 128u);  // cy: both masks
    EXPECT_EQ(Word(22), 1u);    // planes
    EXPECT_EQ(Word(24), 1u);    // bits
    for (size_t i = 26; i < 29; ++i) EXPECT_EQ(IconResource[i], 0) << "black";
    for (size_t i = 29; i < 32; ++i) EXPECT_EQ(IconResource[i], 255) << "white";
}

TEST(IconTest, ThreeLettersSteppingDownToTheRightAndNoWhitePel) {
    int black[3] = {0, 0, 0};  // G, I, F areas: top-left, centre, bottom-right
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_NE(Pel(x, y), 'W') << x << ", " << y;
            if (Pel(x, y) == 'B') ++black[y / 22 < 3 ? y / 22 : 2];
        }
    }
    for (int area : black) EXPECT_GT(area, 100);
    // G: its top bar, its open right side above the bar, and its inner bar.
    EXPECT_EQ(Pel(10, 4), 'B');
    EXPECT_EQ(Pel(19, 9), '.');
    EXPECT_EQ(Pel(15, 12), 'B');
    // I: the stem with the outline beside it.
    EXPECT_EQ(Pel(31, 32), 'B');
    EXPECT_EQ(Pel(29, 32), 'X');
    EXPECT_EQ(Pel(27, 32), '.');
    // F: the stem, the middle bar, no bottom bar.
    EXPECT_EQ(Pel(44, 58), 'B');
    EXPECT_EQ(Pel(52, 51), 'B');
    EXPECT_EQ(Pel(52, 58), '.');
    // Corners are transparent.
    EXPECT_EQ(Pel(0, 0), '.');
    EXPECT_EQ(Pel(63, 63), '.');
}

}  // namespace
}  // namespace kelvo::test
