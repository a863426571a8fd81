/*
 * Compares the bytes GifWriter and its free functions produce with sequences worked out by hand,
 * so a mistake in byte order, flag layout or framing shows without any decoder. Blocks are
 * appended to a fresh writer and its whole content is compared. Arguments that have no valid
 * encoding are expected to throw.
 */
#include "support/gif_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvo::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The width 320 is 0x0140, so both of its bytes are nonzero and a swapped order would show.
TEST(GifWriter, WritesSignatureAndScreenDescriptorLowByteFirst) {
    GifWriter gif;
    gif.Signature().Screen({.width = 320, .height = 200, .flags = 0xF7, .background = 3, .terminator = 1});
    EXPECT_EQ(gif.Bytes(), (Bytes{'G', 'I', 'F', '8', '7', 'a', 0x40, 0x01, 0xC8, 0x00, 0xF7, 0x03, 0x01}));
}

TEST(GifWriter, HeaderDerivesTheFlagsFromTheMap) {
    const std::vector<Rgb> map = {{1, 2, 3}, {4, 5, 6}};
    GifWriter gif;
    gif.Header(4, 1, map, 1);
    // The flags 0xF0 are the map bit 0x80, resolution 8 stored as 7 in bits 4 to 6, and a depth of
    // 1 stored as 0.
    EXPECT_EQ(gif.Bytes(), (Bytes{'G', 'I', 'F', '8', '7', 'a', 4, 0, 1, 0, 0xF0, 1, 0, 1, 2, 3, 4, 5, 6}));

    GifWriter bare;
    bare.Header(2, 2, {});
    // Six signature bytes and two words come first, so the flags sit at offset 10. Without a map
    // the header ends after 6 + 7 = 13 bytes.
    EXPECT_EQ(bare.Bytes()[10], 0x70) << "no global map";
    EXPECT_EQ(bare.Size(), 13u);
}

TEST(GifWriter, FlagBytes) {
    struct Case {
        bool map;
        int resolution;
        int bits;
        uint8_t expected;
    };
    for (const Case& c : {Case{true, 8, 8, 0xF7}, Case{true, 1, 1, 0x80}, Case{true, 2, 2, 0x91},
                          Case{false, 1, 8, 0x07}})
        EXPECT_EQ(ScreenFlags(c.map, c.resolution, c.bits), c.expected) << int{c.expected};
    EXPECT_EQ(ImageFlags(false, true, 1), 0x40);
    EXPECT_EQ(ImageFlags(true, false, 8), 0x87);
    EXPECT_EQ(ImageFlags(true, true, 3), 0xC2);
    EXPECT_THROW(ScreenFlags(true, 0, 8), std::invalid_argument);
    EXPECT_THROW(ImageFlags(false, false, 9), std::invalid_argument);
    EXPECT_THROW(MapBits(3), std::invalid_argument);
}

TEST(GifWriter, WritesImageDescriptorAfterTheSeparator) {
    GifWriter gif;
    gif.Image({.left = 10, .top = 20, .width = 13, .height = 5, .flags = 0});
    EXPECT_EQ(gif.Bytes(), (Bytes{0x2C, 0x0A, 0x00, 0x14, 0x00, 0x0D, 0x00, 0x05, 0x00, 0x00}));
}

// Clear 4, codes 1, 6, 1 at 3 bits and the ending code 5 at 4 bits: the
// four-pixel line of ones.
TEST(GifWriter, PacksCodesLeastSignificantBitFirst) {
    GifWriter gif;
    gif.CodeStream(2, {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}});
    // Four codes of 3 bits and one of 4 fill exactly 16 bits, 0x538C, so no padding is needed and
    // the low byte 0x8C leads.
    EXPECT_EQ(gif.Bytes(), (Bytes{0x02, 0x02, 0x8C, 0x53, 0x00}));

    GifWriter small;
    small.CodeStream(2, {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}}, 1);
    EXPECT_EQ(small.Bytes(), (Bytes{0x02, 0x01, 0x8C, 0x01, 0x53, 0x00}));

    EXPECT_EQ(PackCodes(std::vector<Code>{{0xABC, 12}}), (Bytes{0xBC, 0x0A})) << "padded tail";
    // The 3-bit code fills the upper half of the byte that was padded before: 0xABC | 5 << 12 =
    // 0x5ABC.
    EXPECT_EQ(PackCodes(std::vector<Code>{{0xABC, 12}, {0x5, 3}}), (Bytes{0xBC, 0x5A}));
    EXPECT_EQ(PackCodes(std::vector<Code>{{0xFFFF, 2}}), (Bytes{0x03})) << "bits above the width dropped";
}

TEST(GifWriter, SplitsDataIntoCountedSubBlocks) {
    const Bytes five = {1, 2, 3, 4, 5};
    EXPECT_EQ(SubBlocks(five, 2), (Bytes{2, 1, 2, 2, 3, 4, 1, 5}));
    EXPECT_EQ(SubBlocks(five, 5), (Bytes{5, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(SubBlocks({}, 255).empty());

    // 256 bytes are the fewest that overflow a full sub-block. They become a count of 255 with its
    // data, then a count of 1 at offset 256 with the last byte.
    const Bytes many(256, 7);
    const Bytes framed = SubBlocks(many);
    ASSERT_EQ(framed.size(), 258u);
    EXPECT_EQ(framed[0], 255);
    EXPECT_EQ(framed[256], 1);
    EXPECT_THROW(SubBlocks(five, 0), std::invalid_argument);
    EXPECT_THROW(SubBlocks(five, 256), std::invalid_argument);
}

TEST(GifWriter, WritesExtensionsTrailerRawBytesAndTruncates) {
    GifWriter gif;
    // An extension without blocks is still closed by its terminating count, hence the zero right
    // after 0x01.
    gif.Extension(0xF9, {{1, 2, 3, 4}}).Raw({0x0D, 0x0A}).Extension(0x01, {}).Trailer();
    const Bytes expected = {0x21, 0xF9, 4, 1, 2, 3, 4, 0, 0x0D, 0x0A, 0x21, 0x01, 0, 0x3B};
    EXPECT_EQ(gif.Bytes(), expected);
    EXPECT_EQ(gif.Truncated(3), (Bytes{0x21, 0xF9, 4}));
    EXPECT_EQ(gif.Truncated(100), expected);
    // One block of no bytes is refused, unlike the empty list of blocks above. This comes last
    // because the refused call has already appended its introducer and function code.
    EXPECT_THROW(gif.Extension(0xFE, {{}}), std::invalid_argument);
}

}  // namespace
}  // namespace kelvo::test
