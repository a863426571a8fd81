/*
 * Checks the LZW encoder first against streams worked out by hand, then by the shape of long
 * streams, and last by a round trip through giflib. The long streams show that noise fills the
 * 4096-entry table, which gives the round trips of the same size their worth. The round trips wrap
 * the codes with GifWriter, save the file and compare the decoded picture with the indices looked
 * up in the map.
 */
#include "support/lzw_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "support/gif_writer.h"
#include "support/oracle.h"
#include "support/temp_dir.h"
#include "support/test_content.h"

namespace kelvo::test {
namespace {

TEST(LzwEncoder, EncodesTheFourPixelLineAsTheHandMadeStream) {
    const std::vector<uint8_t> ones = {1, 1, 1, 1};
    // After the clear code 4, the first 1 is sent and the pair 1, 1 becomes entry 6, which then
    // covers the next two pixels. The last 1 brings the decoder's next slot to 8, so the ending
    // code 5 is the first to take 4 bits.
    EXPECT_EQ(LzwEncode(2, ones), (std::vector<Code>{{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}}));
    EXPECT_EQ(LzwEncode(2, ones, {.clearFirst = false, .endCode = false}),
              (std::vector<Code>{{1, 3}, {6, 3}, {1, 3}}));
    EXPECT_EQ(LzwEncode(3, {}), (std::vector<Code>{{8, 4}, {9, 4}})) << "an empty image is clear and end";
}

TEST(LzwEncoder, RefusesIndicesAndCodeSizesOutOfRange) {
    // With code size 2 the colours are 0 to 3, and 4 is already the clear code.
    const std::vector<uint8_t> four = {4};
    EXPECT_THROW(LzwEncode(2, four), std::invalid_argument);
    EXPECT_THROW(LzwEncode(0, {}), std::invalid_argument);
    EXPECT_THROW(LzwEncode(12, {}), std::invalid_argument);
}

size_t CountOf(const std::vector<Code>& codes, int value) {
    return static_cast<size_t>(std::count_if(codes.begin(), codes.end(), [&](const Code& c) { return c.value == value; }));
}

// The long streams below are only worth decoding if they reach the full table.
TEST(LzwEncoder, LongStreamsReachTheFullTable) {
    const std::vector<uint8_t> noise = TestIndices(40000, 256, 7);
    const std::vector<Code> clearing = LzwEncode(8, noise);
    // Code 256 is the clear code for 8-bit pixels: one leads the stream, and at least two more
    // follow when the table fills.
    EXPECT_GE(CountOf(clearing, 256), 3u);
    EXPECT_EQ(std::max_element(clearing.begin(), clearing.end(), [](auto& a, auto& b) { return a.bits < b.bits; })->bits,
              12);

    const std::vector<Code> frozen = LzwEncode(8, noise, {.clearWhenFull = false});
    // With clearing off only the leading clear code remains, so the width never falls back once it
    // has reached 12 bits.
    EXPECT_EQ(CountOf(frozen, 256), 1u);
    const auto firstFull = std::find_if(frozen.begin(), frozen.end(), [](const Code& c) { return c.bits == 12; });
    ASSERT_NE(firstFull, frozen.end());
    EXPECT_GT(std::distance(firstFull, frozen.end()), 4000) << "codes after the table has filled";
    EXPECT_TRUE(std::all_of(firstFull, frozen.end(), [](const Code& c) { return c.bits == 12; }));
}

// One stream shape to try. The options and blockSize go unchanged to GifWriter::Pixels, and the
// map gets 2^codeSize entries.
struct RoundTrip {
    const char* name;
    int codeSize;
    uint16_t width;
    uint16_t height;
    LzwOptions options;
    int blockSize;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

class LzwRoundTrip : public testing::TestWithParam<RoundTrip> {};

// giflib, an independent decoder, must read back exactly the encoded indices.
TEST_P(LzwRoundTrip, GiflibDecodesTheIndices) {
    const RoundTrip& c = GetParam();
    const int colors = 1 << c.codeSize;
    const std::vector<Rgb> map = TestMap(c.codeSize);
    const std::vector<uint8_t> indices = TestIndices(size_t{c.width} * c.height, colors, 11);
    TempDir dir;
    const std::string path = dir.File("round.gif");
    GifWriter gif;
    gif.Header(c.width, c.height, map)
        .Image({.width = c.width, .height = c.height, .flags = 0})
        .Pixels(static_cast<uint8_t>(c.codeSize), indices, c.options, c.blockSize)
        .Trailer();
    // Save has closed the file by the time it returns, so giflib sees the whole of it.
    ASSERT_TRUE(gif.Save(path));

    Picture expected{c.width, c.height, {}};
    for (uint8_t index : indices) expected.pels.push_back(map[index].Packed());
    std::string why;
    const std::optional<Picture> decoded = ComposeWithGiflib(path, &why);
    ASSERT_TRUE(decoded) << why;
    EXPECT_TRUE(SamePicture(expected, decoded->width, decoded->height, decoded->pels));
}

// The two 200 by 200 cases have 40000 pixels, as many as the long streams above, and differ in
// whether the table is cleared. The others cover narrow codes, a count before every data byte, and
// a decoder that must start without a clear code.
INSTANTIATE_TEST_SUITE_P(
    Streams, LzwRoundTrip,
    testing::Values(RoundTrip{"ClearsWhenFull", 8, 200, 200, {}, 255},
                    RoundTrip{"KeepsTheFullTable", 8, 200, 200, {.clearWhenFull = false}, 255},
                    RoundTrip{"TwoBitCodes", 2, 64, 40, {}, 255},
                    RoundTrip{"OneByteSubBlocks", 5, 24, 9, {}, 1},
                    RoundTrip{"NoLeadingClear", 4, 16, 16, {.clearFirst = false}, 255}),
    [](const testing::TestParamInfo<RoundTrip>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvo::test
