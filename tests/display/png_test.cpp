// PNG snapshots: written with the top row first, read back with libpng.
#include <gtest/gtest.h>

#include "graphics/surface.h"
#include "display/png_writer.h"
#include "support-x11/screen.h"
#include "support/temp_dir.h"

namespace kelvo::test {

using namespace platform::display;

namespace {

namespace graphics = platform::graphics;

TEST(PngWriter, RoundTripKeepsEveryPelWithTheTopRowFirst) {
    // Asymmetric on both axes, so a flip or a transposition shows.
    graphics::Surface s(7, 5, 0);
    // Each channel stays within its byte: red reaches 6 * 37 = 222, green 4 * 51 = 204 and blue 10
    // * 11 = 110. No value spills into the next channel, so a mismatch points to a misplaced pel
    // or swapped channels.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            s.pels[static_cast<size_t>(y * 7 + x)] = static_cast<uint32_t>((x * 37) << 16 | (y * 51) << 8 | (x + y) * 11);
    kelvo::test::TempDir folder;
    const std::string file = folder.File("s.png");
    std::string error;
    ASSERT_TRUE(WritePng(s, file, &error)) << error;

    const std::optional<kelvo::test::Picture> read = kelvo::test::ReadPng(file, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->width, 7);
    ASSERT_EQ(read->height, 5);
    // The picture read back counts its rows from the top and the surface from the bottom, so
    // surface row 0 is compared with picture row 4.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(read->At(x, 4 - y), s.pels[static_cast<size_t>(y * 7 + x)]) << x << "," << y;
}

TEST(PngWriter, RefusesWhatItCannotWrite) {
    kelvo::test::TempDir folder;
    graphics::Surface empty;
    graphics::Surface short_pels(4, 4, 0);
    // One pel fewer than the 16 that 4 x 4 needs, while width and height still look right.
    short_pels.pels = graphics::PelBuffer<uint32_t>(15);
    const graphics::Surface fine(2, 2, 0x123456);
    struct Case {
        const char* name;
        const graphics::Surface& surface;
        std::string path;
    } cases[] = {
        {"empty surface", empty, folder.File("a.png")},
        {"pels do not match the size", short_pels, folder.File("b.png")},
        {"missing folder", fine, folder.File("no/such/folder/c.png")},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by an earlier failure cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(WritePng(c.surface, c.path, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
}  // namespace kelvo::test
