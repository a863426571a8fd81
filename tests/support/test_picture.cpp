/*
 * Builds the test picture in memory: a map of 256 colours, indices row by row from the top, then
 * the GIF blocks in file order.
 */
#include "support/test_picture.h"

namespace kelvo::test {

// Red is the index itself, so 0 to 254 all differ; 255 gets {1, 2, 3}, which even index 1, {1,
// 254, 37}, does not match.
Rgb PictureColour(int index) {
    if (index == 255) return {1, 2, 3};
    return {static_cast<uint8_t>(index), static_cast<uint8_t>(255 - index), static_cast<uint8_t>((index * 37) % 256)};
}

std::vector<uint8_t> PictureFile(int width, int height, bool trailer) {
    std::vector<Rgb> map;
    for (int i = 0; i < 256; ++i) map.push_back(PictureColour(i));
    std::vector<uint8_t> indices;
    indices.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices.push_back(static_cast<uint8_t>((7 * x + 13 * y) % 255));
    GifWriter gif;
    gif.Header(static_cast<uint16_t>(width), static_cast<uint16_t>(height), map, 255)
        .Image({.width = static_cast<uint16_t>(width), .height = static_cast<uint16_t>(height)})
        .Pixels(8, indices);
    if (trailer) gif.Trailer();
    return gif.Bytes();
}

}  // namespace kelvo::test
