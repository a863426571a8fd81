// PNG files: snapshots written with the top row first, and pictures of a
// palette or of RGB rows from the one writer, read back with libpng.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "graphics/surface.h"
#include "display/png_writer.h"
#include "platform/host/png.h"
#include "support-x11/screen.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace kelvo::test {

using namespace platform::display;

namespace {

namespace graphics = platform::graphics;

TEST(PngWriter, RoundTripKeepsEveryPelWithTheTopRowFirst) {
    // Asymmetric on both axes, so a flip or a transposition shows.
    graphics::Surface s(7, 5, 0);
    // Each colour part depends on the position and stays within its byte: the last pel, (6, 4),
    // has red 222, green 204 and blue 110.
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
    // The picture read back counts rows from the top and the surface from the bottom, so surface
    // row y is picture row 4 - y: row 0 is read at 4.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(read->At(x, 4 - y), s.pels[static_cast<size_t>(y * 7 + x)]) << x << "," << y;
}

TEST(PngWriter, RefusesWhatItCannotWrite) {
    kelvo::test::TempDir folder;
    graphics::Surface empty;
    graphics::Surface short_pels(4, 4, 0);
    // One pel fewer than the 4 x 4 = 16 that the size calls for.
    short_pels.pels = graphics::PelBuffer<uint32_t>(15);
    const graphics::Surface fine(2, 2, 0x123456);
    struct Case {
        const char* name;
        // A reference, so the surfaces above must live as long as the table.
        const graphics::Surface& surface;
        std::string path;
    } cases[] = {
        {"empty surface", empty, folder.File("a.png")},
        {"pels do not match the size", short_pels, folder.File("b.png")},
        {"missing folder", fine, folder.File("no/such/folder/c.png")},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refusal has two parts: the result is false and the error text is filled in.
        EXPECT_FALSE(WritePng(c.surface, c.path, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// The same picture as a palette and as RGB rows comes back with the same
// pels, the palette one as colour type 3; a write that fails says why.
TEST(PngWriter, APaletteOrRgbRowsComeBackAsWritten) {
    constexpr int kWidth = 300, kHeight = 7;  // rows longer than one compressed block
    const std::vector<uint32_t> colours = {0x102030, 0xFFFFFF, 0x000000, 0xC08040};
    // Neighbours differ both along a row and between rows: row 0 begins 0, 3, 2, 1 and row 1
    // begins 3, 2, 1, 0. A shift by one pel or one row would show.
    const auto indexOf = [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3) % 4); };
    platform::host::PngPicture indexed;
    indexed.width = kWidth;
    indexed.height = kHeight;
    indexed.palette = colours;
    // Called with a row number and a buffer to fill; with a palette a pel is one byte, its index.
    // The lambda refers to locals of the test, so the picture must not outlive them.
    indexed.row = [&](int y, uint8_t* out) {
        for (int x = 0; x < kWidth; ++x) out[x] = indexOf(x, y);
    };
    // An empty palette is what makes the picture RGB. Its rows then take three bytes a pel, in the
    // order red, green, blue: 0xC08040 becomes C0, 80, 40.
    platform::host::PngPicture rgb = indexed;
    rgb.palette.clear();
    rgb.row = [&](int y, uint8_t* out) {
        for (int x = 0; x < kWidth; ++x, out += 3) {
            const uint32_t pel = colours[indexOf(x, y)];
            out[0] = static_cast<uint8_t>(pel >> 16);
            out[1] = static_cast<uint8_t>(pel >> 8);
            out[2] = static_cast<uint8_t>(pel);
        }
    };
    kelvo::test::TempDir folder;
    for (const auto& [name, picture, colourType] :
         {std::tuple{"palette", indexed, 3}, std::tuple{"rgb", rgb, 2}}) {
        const std::string path = folder.File(std::string(name) + ".png");
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::string error;
        EXPECT_TRUE(platform::host::WritePng(out, picture, &error)) << name << ": " << error;
        // The caller keeps the stream and closes it. That has to happen before the file is read,
        // or buffered bytes could be missing.
        ASSERT_EQ(std::fclose(out), 0);
        const std::string bytes = ReadFile(path);
        ASSERT_GT(bytes.size(), 25u) << name;
        // The colour type follows 8 bytes of signature, 8 of chunk length and name, 8 of width and
        // height and 1 of bit depth, so it is at offset 25.
        EXPECT_EQ(static_cast<unsigned char>(bytes[25]), colourType) << name;
        const std::optional<kelvo::test::Picture> read = kelvo::test::ReadPng(path, &error);
        ASSERT_TRUE(read) << name << ": " << error;
        ASSERT_EQ(read->width, kWidth);
        ASSERT_EQ(read->height, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) ASSERT_EQ(read->At(x, y), colours[indexOf(x, y)]) << name << " " << x << "," << y;
    }

    // On Linux this device opens normally and fails writes with ENOSPC, whose system text is
    // expected below.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);  // each write meets the full device
    std::string error;
    EXPECT_FALSE(platform::host::WritePng(full, indexed, &error));
    std::fclose(full);
    EXPECT_EQ(error, "No space left on device");
    platform::host::PngPicture tooMany = indexed;
    // A one-byte index reaches 256 entries, so 257 is one too many.
    tooMany.palette.resize(257);
    EXPECT_FALSE(platform::host::WritePng(stdout, tooMany, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kelvo::test
