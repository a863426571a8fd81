// Icon reduction by whole factors.
#include "controls/static/icon_scale.h"

#include <algorithm>

namespace platform::controls {

// Builds the smaller image pel by pel, scanning the matching block of the source for each. The
// result starts out transparent (AND 1, XOR 0), and only blocks that hold an inverting or opaque
// pel are written.
window::PointerImage ScalePointer(const window::PointerImage& image, int factor) {
    factor = std::max(factor, 1);
    window::PointerImage out;
    // With factor 4, a width of 33 gives 8 and the last column is dropped; a width of 3 gives 1,
    // not 0.
    out.width = std::max(image.width / factor, 1);
    out.height = std::max(image.height / factor, 1);
    const size_t pels = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    out.andMask.assign(pels, 1);
    out.xorMask.assign(pels, 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            bool inverts = false;
            bool opaque = false;
            uint8_t colour = 0;
            // The limits matter when the image is smaller than the factor: the one block then
            // covers only the pels that exist.
            for (int by = y * factor; by < std::min((y + 1) * factor, image.height); ++by) {
                for (int bx = x * factor; bx < std::min((x + 1) * factor, image.width); ++bx) {
                    if (image.And(bx, by) != 0) {
                        inverts |= image.Xor(bx, by) != 0;
                    } else if (!opaque) {
                        opaque = true;
                        colour = image.Xor(bx, by);
                    }
                }
            }
            const size_t at = out.Index(x, y);
            // The AND bit is still 1 here, so setting XOR makes the pel invert.
            if (inverts) {
                out.xorMask[at] = 1;
            } else if (opaque) {
                out.andMask[at] = 0;
                out.xorMask[at] = colour;
            }
        }
    }
    return out;
}

}  // namespace platform::controls
