// make-samples FOLDER: writes the sample pictures of samples/ — a landscape
// larger than a usual window, an interlaced picture, a screen of several
// images at offsets, a two-colour picture, and one more in a subfolder — so
// that every one of them is made by the project and can be made again.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gif_writer.h"
#include "support/interlace.h"

namespace {

using kelvo::test::GifWriter;
using kelvo::test::Rgb;

struct Indexed {
    int width;
    int height;
    std::vector<uint8_t> pels;
    uint8_t& at(int x, int y) { return pels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

Indexed Blank(int width, int height, uint8_t index) {
    return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), index)};
}

// Rows in the order an interlaced image stores them.
std::vector<uint8_t> InterlacedOrder(const Indexed& image) {
    std::vector<uint8_t> out;
    for (int row : kelvo::test::InterlacedRows(image.height)) {
        const auto start = image.pels.begin() + static_cast<long>(row) * image.width;
        out.insert(out.end(), start, start + image.width);
    }
    return out;
}

bool Save(const GifWriter& gif, const std::filesystem::path& path) {
    if (gif.Save(path.string())) return true;
    std::fprintf(stderr, "make-samples: cannot write %s\n", path.c_str());
    return false;
}

// 1600 x 1200: a sky of 128 blues above hills of 96 greens, a sun, and
// stripes of fields; large enough to scroll in a usual window.
GifWriter Landscape() {
    std::vector<Rgb> map(256);
    for (int i = 0; i < 128; ++i) map[static_cast<size_t>(i)] = {uint8_t(40 + i), uint8_t(90 + i), 255};
    for (int i = 0; i < 96; ++i) map[static_cast<size_t>(128 + i)] = {uint8_t(20 + i), uint8_t(80 + i * 3 / 2), uint8_t(20 + i / 2)};
    for (int i = 0; i < 32; ++i) map[static_cast<size_t>(224 + i)] = {255, uint8_t(200 + i), uint8_t(60 + i * 4)};
    Indexed image = Blank(1600, 1200, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double hill = 700 + 120 * std::sin(x / 180.0) + 60 * std::sin(x / 47.0 + 1.3);
            const double sunDistance = std::hypot(x - 1200.0, y - 260.0);
            uint8_t index;
            if (sunDistance < 110) index = static_cast<uint8_t>(224 + std::min(31.0, sunDistance / 3.5));
            else if (y < hill) index = static_cast<uint8_t>(127 - y * 127 / 1200);
            else index = static_cast<uint8_t>(128 + (((y - static_cast<int>(hill)) / 24 + x / 200) % 2) * 40 + (y * 55 / 1200));
            image.at(x, y) = index;
        }
    }
    GifWriter gif;
    gif.Header(1600, 1200, map, 0).Image({.width = 1600, .height = 1200}).Pixels(8, image.pels).Trailer();
    return gif;
}

// 320 x 200, interlaced: rings of 16 colours.
GifWriter Interlaced() {
    std::vector<Rgb> map;
    for (int i = 0; i < 16; ++i) map.push_back({uint8_t(i * 16), uint8_t(255 - i * 12), uint8_t((i * 97) % 256)});
    Indexed image = Blank(320, 200, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) image.at(x, y) = static_cast<uint8_t>(static_cast<int>(std::hypot(x - 160, y - 100) / 8) % 16);
    GifWriter gif;
    gif.Header(320, 200, map, 0)
        .Image({.width = 320, .height = 200, .flags = kelvo::test::ImageFlags(false, true, 4)})
        .Pixels(4, InterlacedOrder(image))
        .Trailer();
    return gif;
}

// A 400 x 300 screen in dark grey with four images at offsets, one of them
// 13 pels wide so that its added columns show, two of them overlapping.
GifWriter Several() {
    const std::vector<Rgb> map = {{64, 64, 64}, {220, 40, 40}, {40, 180, 60}, {40, 80, 220}, {240, 200, 40}, {255, 255, 255}, {0, 0, 0}, {160, 60, 200}};
    GifWriter gif;
    gif.Header(400, 300, map, 0);
    struct Placed {
        uint16_t left, top, width, height;
        uint8_t index;
    };
    for (const Placed& p : {Placed{20, 20, 160, 120, 1}, Placed{120, 80, 160, 120, 2}, Placed{260, 180, 120, 100, 3},
                            Placed{40, 200, 13, 80, 4}}) {
        Indexed image = Blank(p.width, p.height, p.index);
        for (int y = 0; y < p.height; y += 10)
            for (int x = 0; x < p.width; ++x) image.at(x, y) = 5;
        gif.Image({.left = p.left, .top = p.top, .width = p.width, .height = p.height}).Pixels(3, image.pels);
    }
    gif.Trailer();
    return gif;
}

// 256 x 192 in two colours: a checkerboard with a disc.
GifWriter TwoColours() {
    const std::vector<Rgb> map = {{255, 255, 240}, {20, 20, 60}};
    Indexed image = Blank(256, 192, 0);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool disc = std::hypot(x - 128, y - 96) < 70;
            image.at(x, y) = static_cast<uint8_t>((((x / 16) + (y / 16)) % 2 == 0) != disc);
        }
    GifWriter gif;
    gif.Header(256, 192, map, 0).Image({.width = 256, .height = 192}).Pixels(2, image.pels).Trailer();
    return gif;
}

// 200 x 150: bands of 64 colours, for the subfolder.
GifWriter Bands() {
    std::vector<Rgb> map;
    for (int i = 0; i < 64; ++i) map.push_back({uint8_t(i * 4), uint8_t(128 + i), uint8_t(255 - i * 4)});
    Indexed image = Blank(200, 150, 0);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) image.at(x, y) = static_cast<uint8_t>((x + 2 * y) / 6 % 64);
    GifWriter gif;
    gif.Header(200, 150, map, 0).Image({.width = 200, .height = 150}).Pixels(6, image.pels).Trailer();
    return gif;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder / "MORE", error);
    const bool ok = Save(Landscape(), folder / "LANDSCAP.GIF") && Save(Interlaced(), folder / "RINGS.GIF") &&
                    Save(Several(), folder / "SEVERAL.GIF") && Save(TwoColours(), folder / "TWOCOLOR.GIF") &&
                    Save(Bands(), folder / "MORE" / "BANDS.GIF");
    return ok ? 0 : 1;
}
