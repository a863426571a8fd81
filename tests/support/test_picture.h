// The picture the viewer's tests open, headless and on a real display alike:
// pel (x, y from the top) has the index (7x + 13y) mod 255, each index a
// colour of its own, so that a scroll by one pel in either direction changes
// every pel; index 255, the screen's background, no pel of the picture has.
#pragma once

#include <cstdint>
#include <vector>

#include "support/gif_writer.h"

namespace kelvo::test {

Rgb PictureColour(int index);
inline uint32_t PicturePel(int x, int yFromTop) { return PictureColour((7 * x + 13 * yFromTop) % 255).Packed(); }
inline uint32_t BackgroundPel() { return PictureColour(255).Packed(); }

// The picture as one GIF87a image covering its screen, with or without the trailer.
std::vector<uint8_t> PictureFile(int width, int height, bool trailer = true);

}  // namespace kelvo::test
