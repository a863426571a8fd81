// Whole files through the header reader and the real decoder thread: where
// each image lands on the master bitmap, how the block loop walks extension
// blocks, stray bytes and the end of the file, the interlace order, and the
// choices for images the decoder cannot draw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kelvo.h"
#include "platform/host/graphics.h"
#include "platform/host/kernel.h"
#include "platform/host/window.h"
#include "support/gif_writer.h"
#include "support/interlace.h"
#include "support/picture.h"
#include "support/temp_dir.h"
#include "tools/decode_runner.h"

namespace kelvo::test {
namespace {

// Index i is the colour 0x0000i0 with a red mark, index 0 and the last one
// stand out: distinct enough to tell every index apart in a pel.
std::vector<Rgb> Palette(int entries) {
    std::vector<Rgb> map;
    for (int i = 0; i < entries; ++i) map.push_back({uint8_t(0x80 + i / 2), uint8_t(i), uint8_t(255 - i)});
    return map;
}

uint32_t Colour(int index) { return Palette(256)[static_cast<size_t>(index)].Packed(); }

std::vector<uint8_t> Filled(int width, int height, uint8_t index) {
    return std::vector<uint8_t>(static_cast<size_t>(width * height), index);
}

class DecodeTest : public ::testing::Test {
protected:
    DecodedFile Decode(const std::vector<uint8_t>& bytes, const std::string& name = "PICTURE.GIF") {
        const std::string path = dir_.File(name);
        EXPECT_TRUE(SaveBytes(path, bytes));
        return DecodeGifFile(path);
    }

    static uint32_t At(const DecodedFile& d, int x, int yFromTop) {
        return d.pels[static_cast<size_t>(yFromTop) * static_cast<size_t>(d.width) + static_cast<size_t>(x)];
    }

    // Counts the pels of a rectangle (from the top-left) that have the colour.
    static int CountIn(const DecodedFile& d, int x0, int y0, int x1, int y1, uint32_t colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(d, x, y) == colour;
        return n;
    }

    static std::vector<std::string> Reports(const DecodedFile& d) {
        std::vector<std::string> texts;
        for (const auto& [caption, text] : d.reports) texts.push_back(caption + ": " + text);
        return texts;
    }

    TempDir dir_;
};

TEST_F(DecodeTest, ImageLandsAtItsPlaceWithItsAddedColumnsAndTheRestInTheBackground) {
    // 320 x 200 screen; image at 10, 20, width 97 (band 104), height 50.
    GifWriter gif;
    gif.Header(320, 200, Palette(256), 7).Image({.left = 10, .top = 20, .width = 97, .height = 50});
    gif.Pixels(8, Filled(97, 50, 3)).Trailer();
    const DecodedFile d = Decode(gif.Bytes());
    ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
    EXPECT_TRUE(Reports(d).empty());
    ASSERT_EQ(d.width, 320);
    ASSERT_EQ(d.height, 200);
    // Rows 20 to 69 from the top are master lines 179 down to 130.
    EXPECT_EQ(CountIn(d, 10, 20, 107, 70, Colour(3)), 97 * 50);
    EXPECT_EQ(CountIn(d, 107, 20, 114, 70, Colour(7)), 7 * 50);
    EXPECT_EQ(CountIn(d, 0, 0, 320, 200, Colour(3)), 97 * 50);
    EXPECT_EQ(CountIn(d, 0, 0, 320, 200, Colour(7)), 320 * 200 - 97 * 50);
}

TEST_F(DecodeTest, LaterImagesReplaceEarlierOnesAndImagesAreClippedToTheScreen) {
    GifWriter gif;
    gif.Header(32, 24, Palette(16), 0);
    gif.Image({.left = 0, .top = 0, .width = 16, .height = 16}).Pixels(4, Filled(16, 16, 1));
    gif.Image({.left = 8, .top = 8, .width = 16, .height = 8}).Pixels(4, Filled(16, 8, 2));
    // Past the right and bottom edges: only 8 x 4 pels are inside.
    gif.Image({.left = 24, .top = 20, .width = 16, .height = 16}).Pixels(4, Filled(16, 16, 3));
    gif.Trailer();
    const DecodedFile d = Decode(gif.Bytes());
    ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
    EXPECT_EQ(CountIn(d, 0, 0, 32, 24, Colour(1)), 16 * 16 - 8 * 8);
    EXPECT_EQ(CountIn(d, 8, 8, 24, 16, Colour(2)), 16 * 8);
    EXPECT_EQ(CountIn(d, 24, 20, 32, 24, Colour(3)), 8 * 4);
    EXPECT_EQ(CountIn(d, 0, 0, 32, 24, Colour(0)), 32 * 24 - (16 * 16 - 8 * 8) - 16 * 8 - 8 * 4);
}

// Data that end early leave lines of the band that no line reached. The band
// keeps colour indices, and a new one holds index 0 everywhere: those lines
// show palette entry 0's colour (a band of 32-bit pels showed them black),
// plain or interlaced, and so does a band that no line reached at all.
TEST_F(DecodeTest, BandLinesThatNoLineReachedShowPaletteEntryZero) {
    for (const int lines : {1, 0}) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::to_string(lines) + (interlaced ? " line, interlaced" : " line, plain"));
            GifWriter gif;
            // The background (index 3) shows around the image.
            gif.Header(16, 4, Palette(4), 3).Image({.width = 8, .height = 4, .flags = ImageFlags(false, interlaced, 2)});
            gif.Pixels(2, Filled(8, lines, 2)).Trailer();
            const DecodedFile d = Decode(gif.Bytes());
            ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
            EXPECT_TRUE(Reports(d).empty());
            EXPECT_EQ(CountIn(d, 0, 0, 8, lines, Colour(2)), 8 * lines);
            EXPECT_EQ(CountIn(d, 0, lines, 8, 4, Colour(0)), 8 * (4 - lines));
            EXPECT_EQ(CountIn(d, 8, 0, 16, 4, Colour(3)), 8 * 4);
            EXPECT_NE(Colour(0), 0u);
        }
    }
}

TEST_F(DecodeTest, InterlacedRowsLandInTheFourPassOrder) {
    for (int height = 1; height <= 10; ++height) {
        SCOPED_TRACE("height " + std::to_string(height));
        // Line k of the file has index k + 1.
        const std::vector<int> order = InterlacedRows(height);
        std::vector<uint8_t> indices;
        for (int k = 0; k < height; ++k)
            for (int x = 0; x < 8; ++x) indices.push_back(static_cast<uint8_t>(k + 1));
        GifWriter gif;
        gif.Header(8, static_cast<uint16_t>(height), Palette(16), 0);
        gif.Image({.width = 8, .height = static_cast<uint16_t>(height), .flags = ImageFlags(false, true, 4)});
        gif.Pixels(4, indices).Trailer();
        const DecodedFile d = Decode(gif.Bytes(), "I" + std::to_string(height) + ".GIF");
        ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
        for (int k = 0; k < height; ++k) EXPECT_EQ(At(d, 0, order[static_cast<size_t>(k)]), Colour(k + 1)) << "line " << k;
    }
}

TEST_F(DecodeTest, ExtensionBlocksAndStrayBytesArePassedOver) {
    GifWriter gif;
    gif.Header(16, 8, Palette(4), 0);
    gif.Image({.width = 8, .height = 8}).Pixels(2, Filled(8, 8, 1));
    gif.Extension(0xF9, {{1, 2, 3, 4}});
    gif.Raw({0x0D, 0x0A});
    gif.Extension(0x01, {std::vector<uint8_t>(12, 0x2C), {0x3B, 0x21}, {0x2C}});
    gif.Image({.left = 8, .width = 8, .height = 8}).Pixels(2, Filled(8, 8, 2)).Trailer();
    const DecodedFile d = Decode(gif.Bytes());
    ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
    EXPECT_TRUE(Reports(d).empty());
    EXPECT_EQ(CountIn(d, 0, 0, 8, 8, Colour(1)), 64);
    EXPECT_EQ(CountIn(d, 8, 0, 16, 8, Colour(2)), 64);
}

struct EndCase {
    const char* name;
    int cutFromEnd;  // bytes cut off the end of the file
    std::vector<std::string> reports;
    bool secondImageDrawn;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class DecodeEndTest : public DecodeTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DecodeEndTest, TheEndOfTheFileEndsTheStream) {
    const EndCase& c = GetParam();
    GifWriter gif;
    gif.Header(16, 8, Palette(4), 0);
    gif.Image({.width = 8, .height = 8}).Pixels(2, Filled(8, 8, 1));
    gif.Extension(0xFE, {{'h', 'i'}});
    const size_t secondImage = gif.Size();
    gif.Image({.left = 8, .width = 8, .height = 8}).Pixels(2, Filled(8, 8, 2));
    const size_t end = gif.Size();
    std::vector<uint8_t> bytes = gif.Truncated(c.cutFromEnd >= 0 ? end - static_cast<size_t>(c.cutFromEnd) : secondImage - 3);
    const DecodedFile d = Decode(bytes);
    ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
    EXPECT_EQ(Reports(d), c.reports);
    EXPECT_EQ(CountIn(d, 0, 0, 8, 8, Colour(1)), 64);
    EXPECT_EQ(CountIn(d, 8, 0, 16, 8, Colour(2)), c.secondImageDrawn ? 64 : 0);
    EXPECT_EQ(platform::host::OpenFileCount(), 0u);
    EXPECT_EQ(platform::host::SegmentCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DecodeEndTest,
    ::testing::Values(EndCase{"NoTrailer", 0, {"File Error: Read Past End Of File"}, true},
                      // The block loop's next read meets the end once more.
                      EndCase{"InsideTheRasterData", 3,
                              {"File Error: Read Past End Of File", "GIF Decoder Error: Bad Return - GetNextCode",
                               "File Error: Read Past End Of File"},
                              false},
                      EndCase{"InsideAnExtension", -1, {"File Error: Read Past End Of File"}, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DecodeTest, OnlyATrailerGivesTheBackgroundAlone) {
    GifWriter gif;
    gif.Header(5, 3, Palette(4), 2).Trailer();
    const DecodedFile d = Decode(gif.Bytes());
    ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
    EXPECT_EQ(CountIn(d, 0, 0, 5, 3, Colour(2)), 15);
}

TEST_F(DecodeTest, RefusedCodeSizeReadsTheSubBlocksAsIntroducers) {
    // The data sub-blocks of the refused image hold a 3B, which ends the stream.
    GifWriter gif;
    gif.Header(8, 8, Palette(4), 0);
    gif.Image({.width = 8, .height = 8}).Raw({0x0A, 0x02, 0x3B, 0x00});
    gif.Image({.width = 8, .height = 8}).Pixels(2, Filled(8, 8, 1)).Trailer();
    const DecodedFile d = Decode(gif.Bytes());
    EXPECT_EQ(Reports(d), (std::vector<std::string>{"GIF Decoder Error: Bad Code Size - 9 < sCodeSize < 2"}));
    EXPECT_EQ(CountIn(d, 0, 0, 8, 8, Colour(1)), 0);
    EXPECT_EQ(platform::host::QueryGraphicsCounts().bitmaps, 1u);
}

TEST_F(DecodeTest, ImagesTheDecoderCannotDrawAreReportedAndTheStreamStaysInStep) {
    // An image wider than 32767 pels is decoded as an image of no pels; a
    // zero-width image drops its pels; the image after both is drawn.
    GifWriter gif;
    gif.Header(16, 8, Palette(4), 0);
    gif.Image({.width = 40000, .height = 1}).Pixels(2, Filled(40, 1, 3));
    gif.Image({.width = 0, .height = 4}).Pixels(2, Filled(12, 1, 3));
    gif.Image({.width = 8, .height = 8}).Pixels(2, Filled(8, 8, 1)).Trailer();
    const DecodedFile d = Decode(gif.Bytes());
    EXPECT_EQ(Reports(d), (std::vector<std::string>{"GIF Decoder Error: Image larger than 32767 pels is not drawn"}));
    EXPECT_EQ(CountIn(d, 0, 0, 8, 8, Colour(1)), 64);
    EXPECT_EQ(CountIn(d, 0, 0, 16, 8, Colour(3)), 0);
}

TEST_F(DecodeTest, SurplusLinesStoreNothingHoweverLongTheyRun) {
    // Two lines of the picture, then more surplus lines than a 16-bit line
    // index can count down: none of them may come round into the band.
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        std::vector<uint8_t> indices = Filled(8, 2, 1);
        const std::vector<uint8_t> surplus = Filled(8, 2 * 65536 + 8, 2);
        indices.insert(indices.end(), surplus.begin(), surplus.end());
        GifWriter gif;
        gif.Header(8, 2, Palette(4), 0);
        gif.Image({.width = 8, .height = 2, .flags = ImageFlags(false, interlaced, 2)});
        gif.Pixels(2, indices).Trailer();
        const DecodedFile d = Decode(gif.Bytes());
        ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
        EXPECT_TRUE(Reports(d).empty());
        EXPECT_EQ(CountIn(d, 0, 0, 8, 2, Colour(1)), 16);
    }
}

TEST_F(DecodeTest, PlacesPast32767NeitherWrapIntoTheScreenNorOutOfIt) {
    struct Place {
        uint16_t screenWidth, left, top, width;
        int pelsInside;
    };
    for (const Place& p : {Place{16, 65528, 0, 16, 0}, Place{16, 0, 65535, 16, 0},
                           Place{32000, 30000, 0, 8000, 2000 * 2}}) {
        SCOPED_TRACE("left " + std::to_string(p.left) + " top " + std::to_string(p.top));
        GifWriter gif;
        gif.Header(p.screenWidth, 2, Palette(4), 0).Image({.left = p.left, .top = p.top, .width = p.width, .height = 2});
        gif.Pixels(2, Filled(p.width, 2, 1)).Trailer();
        const DecodedFile d = Decode(gif.Bytes());
        ASSERT_EQ(d.outcome, DecodedFile::Outcome::accepted);
        EXPECT_EQ(CountIn(d, 0, 0, p.screenWidth, 2, Colour(1)), p.pelsInside);
    }
}

TEST_F(DecodeTest, ReportsArePassedOnAsRaisedAndNoneIsKept) {
    // More images with a refused code size than the platform's record of
    // reports could hold.
    constexpr int kImages = 70000;
    GifWriter gif;
    gif.Header(1, 1, Palette(2), 0);
    for (int i = 0; i < kImages; ++i) gif.Image({.width = 1, .height = 1}).Raw({0x01});
    gif.Trailer();
    const std::string path = dir_.File("MANY.GIF");
    ASSERT_TRUE(SaveBytes(path, gif.Bytes()));
    const std::string expected = "Bad Code Size - 9 < sCodeSize < 2";

    const DecodedFile collected = DecodeGifFile(path);
    ASSERT_EQ(collected.reports.size(), size_t{kImages});
    EXPECT_EQ(collected.reports.back(), std::make_pair(std::string("GIF Decoder Error"), expected));
    EXPECT_TRUE(platform::host::Reports().empty());

    size_t seen = 0;
    bool inOrder = true;
    const DecodedFile streamed = DecodeGifFile(path, true, [&](const std::string& caption, const std::string& text) {
        inOrder = inOrder && caption == "GIF Decoder Error" && text == expected;
        ++seen;
    });
    EXPECT_EQ(seen, size_t{kImages});
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(streamed.reports.empty());
    EXPECT_EQ(streamed.pels, collected.pels);
    EXPECT_TRUE(platform::host::Reports().empty());
}

// A screen the master bitmap cannot be made for is accepted without one. A
// screen of no pels has nothing to show; one over the bitmap limit is said so
// before the data stream's own reports (here the end of a file with no trailer).
struct NoBitmapCase {
    const char* name;
    uint16_t width, height;
    std::vector<std::string> reports;
};

void PrintTo(const NoBitmapCase& c, std::ostream* os) { *os << c.name; }

class NoBitmapTest : public DecodeTest, public ::testing::WithParamInterface<NoBitmapCase> {};

TEST_P(NoBitmapTest, IsAcceptedWithoutOne) {
    GifWriter gif;
    gif.Header(GetParam().width, GetParam().height, Palette(4), 0);
    const DecodedFile d = Decode(gif.Bytes());
    EXPECT_EQ(d.outcome, DecodedFile::Outcome::noBitmap);
    EXPECT_EQ(Reports(d), GetParam().reports);
    EXPECT_EQ(platform::host::QueryGraphicsCounts().bitmaps, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NoBitmapTest,
    ::testing::Values(NoBitmapCase{"NoPels", 0, 10, {"File Error: Read Past End Of File"}},
                      NoBitmapCase{"OverThePelLimit",
                                   20000,
                                   15000,
                                   {"GIF Decoder Error: The picture of 20000 x 15000 pels is too large to show",
                                    "File Error: Read Past End Of File"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DecodeTest, FilesInARowGetTheirOwnMasterBitmapAndPaletteBlock) {
    GifWriter small, large;
    small.Header(8, 4, Palette(4), 1).Image({.width = 8, .height = 4}).Pixels(2, Filled(8, 4, 2)).Trailer();
    large.Header(24, 16, Palette(8), 3).Trailer();
    const DecodedFile a = Decode(small.Bytes(), "A.GIF");
    const DecodedFile b = Decode(large.Bytes(), "B.GIF");
    const DecodedFile c = Decode(small.Bytes(), "C.GIF");
    ASSERT_EQ(b.width, 24);
    EXPECT_EQ(CountIn(b, 0, 0, 24, 16, Colour(3)), 24 * 16);
    EXPECT_EQ(a.pels, c.pels);
    // One master bitmap at a time; no palette block or file left over.
    EXPECT_EQ(platform::host::QueryGraphicsCounts().bitmaps, 1u);
    EXPECT_EQ(platform::host::SegmentCount(), 0u);
    EXPECT_EQ(platform::host::OpenFileCount(), 0u);
}

}  // namespace
}  // namespace kelvo::test
