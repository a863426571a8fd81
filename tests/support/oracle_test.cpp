/*
 * Checks the giflib reference against pictures worked out by hand. The cases build a small GIF
 * with GifWriter, save it in a temporary directory and pass its path to ComposeWithGiflib, then
 * compare the result with rows of colour letters or, for interlaced images, with map entries.
 * Files outside the oracle's scope have to come back without a picture and with a reason. The
 * hand-written row orders also check the InterlacedRows helper.
 */
#include "support/oracle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/gif_writer.h"
#include "support/interlace.h"
#include "support/temp_dir.h"
#include "support/test_content.h"

namespace kelvo::test {
namespace {

// Map indices 0 to 3 and the colour letters of the expected pictures.
const std::vector<Rgb> kMap = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
// W matches no entry of kMap: it is the white the oracle gives to indices past the map.
const std::map<char, uint32_t> kLetters = {
    {'R', 0xFF0000}, {'G', 0x00FF00}, {'B', 0x0000FF}, {'Y', 0xFFFF00}, {'W', 0xFFFFFF}};

// The first row sets the width, and at() throws for an empty list or an unknown letter. Rows of
// unequal length are not caught here; they show up as a pel count mismatch in SamePicture.
Picture FromRows(const std::vector<std::string>& rows) {
    Picture picture{static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), {}};
    for (const std::string& row : rows)
        for (char letter : row) picture.pels.push_back(kLetters.at(letter));
    return picture;
}

class OracleTest : public testing::Test {
protected:
    // Returns an AssertionResult so that a failed write, a refusal by the oracle and a differing
    // pel each reach the test's output with their reason. Each call overwrites the same file.
    testing::AssertionResult Composes(const GifWriter& gif, const std::vector<std::string>& expected) {
        const std::string path = dir_.File("oracle.gif");
        if (!gif.Save(path)) return testing::AssertionFailure() << "cannot write " << path;
        std::string why;
        const std::optional<Picture> picture = ComposeWithGiflib(path, &why);
        if (!picture) return testing::AssertionFailure() << "not composed: " << why;
        return SamePicture(FromRows(expected), picture->width, picture->height, picture->pels);
    }

    TempDir dir_;
};

// The padding columns of a narrower image carry the background index and
// cover what an earlier image drew there.
TEST_F(OracleTest, PadsLinesWithTheBackgroundOverEarlierImages) {
    // The second image is 3 pels wide and padded to 8, so from left 2 it covers columns 2 to 9: G,
    // G, Y from its data, then five pels of background index 2, blue, over the red.
    GifWriter gif;
    gif.Header(16, 3, kMap, 2)
        .Image({.width = 16, .height = 3, .flags = 0})
        .Pixels(2, std::vector<uint8_t>(48, 0))
        .Image({.left = 2, .top = 1, .width = 3, .height = 1, .flags = 0})
        .Pixels(2, std::vector<uint8_t>{1, 1, 3})
        .Trailer();
    EXPECT_TRUE(Composes(gif, {"RRRRRRRRRRRRRRRR",  //
                               "RRGGYBBBBBRRRRRR",  //
                               "RRRRRRRRRRRRRRRR"}));
}

TEST_F(OracleTest, FillsTheScreenWithTheBackgroundAndClipsAtTheEdges) {
    // Of the 5x3 image at (6, 2) only 10 - 6 = 4 columns and 4 - 2 = 2 rows fit. The padding would
    // start at column 11, so none of it shows.
    GifWriter gif;
    gif.Header(10, 4, kMap, 1)
        .Image({.left = 6, .top = 2, .width = 5, .height = 3, .flags = 0})
        .Pixels(2, std::vector<uint8_t>(15, 3))
        .Trailer();
    EXPECT_TRUE(Composes(gif, {"GGGGGGGGGG",  //
                               "GGGGGGGGGG",  //
                               "GGGGGGYYYY",  //
                               "GGGGGGYYYY"}));
}

// giflib's DGifSlurp refuses a file without an image; the oracle shows its screen.
TEST_F(OracleTest, ComposesAFileWithoutImagesAsItsBackground) {
    GifWriter gif;
    gif.Header(3, 2, kMap, 3).Trailer();
    EXPECT_TRUE(Composes(gif, {"YYY",  //
                               "YYY"}));
}

// Only the global map counts; its missing entries, the background's included, are white.
TEST_F(OracleTest, IgnoresLocalMapsAndPaintsIndicesPastTheMapWhite) {
    const std::vector<Rgb> local = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    const std::vector<Rgb> global(kMap.begin(), kMap.begin() + 2);
    GifWriter gif;
    // Background 5 and indices 2 and 3 all lie past the two-entry global map. The local map
    // defines 2 and 3, so using it would change the first row.
    gif.Header(8, 2, global, 5)
        .Image({.width = 4, .height = 1, .flags = ImageFlags(true, false, 2)})
        .ColorMap(local)
        .Pixels(2, std::vector<uint8_t>{0, 1, 2, 3})
        .Trailer();
    EXPECT_TRUE(Composes(gif, {"RGWWWWWW",  //
                               "WWWWWWWW"}));
}

// The row orders of the format, written out by hand.
const std::map<int, std::vector<int>> kInterlaceOrders = {
    {1, {0}},
    {2, {0, 1}},
    {3, {0, 2, 1}},
    {4, {0, 2, 1, 3}},
    {5, {0, 4, 2, 1, 3}},
    {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
    {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
};

// Height 0 is a case of its own, since the table starts at 1.
TEST(InterlacedRows, FollowTheFourPasses) {
    for (const auto& [height, order] : kInterlaceOrders) EXPECT_EQ(InterlacedRows(height), order) << height;
    EXPECT_TRUE(InterlacedRows(0).empty());
}

// For height 5 the file rows hold 0, 4, 2, 1, 3; once they are in place, image row y shows map
// entry y. The rows come from the table and not from InterlacedRows, so an error in that helper
// cannot hide here.
TEST_F(OracleTest, PutsInterlacedRowsWhereTheyBelong) {
    const std::vector<Rgb> map = TestMap(5);
    for (const auto& [height, order] : kInterlaceOrders) {
        // One column; file row k holds the index of the image row it belongs to.
        const std::vector<uint8_t> stored(order.begin(), order.end());
        const auto h = static_cast<uint16_t>(height);
        GifWriter gif;
        gif.Header(1, h, map).Image({.width = 1, .height = h, .flags = ImageFlags(false, true, 5)}).Pixels(5, stored).Trailer();
        const std::string path = dir_.File("interlaced.gif");
        ASSERT_TRUE(gif.Save(path));
        std::string why;
        const std::optional<Picture> picture = ComposeWithGiflib(path, &why);
        ASSERT_TRUE(picture) << why;
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(picture->At(0, row), map[static_cast<size_t>(row)].Packed()) << "height " << height << " row " << row;
    }
}

TEST_F(OracleTest, RefusesFilesOutsideItsScope) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Takes the writer by value, so each case extends its own copy.
    auto withImage = [](GifWriter gif) {
        gif.Image({.width = 2, .height = 1, .flags = 0}).Pixels(2, std::vector<uint8_t>{0, 1});
        return gif;
    };
    GifWriter gif89;
    // Has a global map and an image like the accepted file, which leaves the signature as the
    // reason for refusal.
    gif89.Signature("GIF89a").Screen({2, 1, ScreenFlags(true, 8, 2), 0, 0}).ColorMap(kMap);
    const Case cases[] = {
        {"GIF89a", withImage(gif89).Trailer().Bytes()},
        {"no global map", withImage(GifWriter().Header(2, 1, {})).Trailer().Bytes()},
        {"no trailer", withImage(GifWriter().Header(2, 1, kMap)).Bytes()},
        {"stray bytes", withImage(GifWriter().Header(2, 1, kMap)).Raw({0x0D, 0x0A}).Trailer().Bytes()},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.File("refused.gif");
        ASSERT_TRUE(SaveBytes(path, c.bytes));
        std::string why;
        EXPECT_FALSE(ComposeWithGiflib(path, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // The counterpart of the refused cases: the same image with a GIF87a signature, a global map
    // and a trailer is composed.
    GifWriter complete = withImage(GifWriter().Header(2, 1, kMap));
    const std::string path = dir_.File("complete.gif");
    ASSERT_TRUE(complete.Trailer().Save(path));
    EXPECT_TRUE(ComposeWithGiflib(path));
}

}  // namespace
}  // namespace kelvo::test
