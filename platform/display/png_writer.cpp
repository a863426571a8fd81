// PNG output through libpng's simplified API, which reports errors in the
// image record instead of longjmp, so no C++ object is ever jumped over.
#include "display/png_writer.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace platform::display {

// Checks the surface, repacks its pels into a top-down RGB buffer and hands that to libpng in one
// call, with each failure going through one helper that fills *error if given and returns false.
bool WritePng(const graphics::Surface& surface, const std::string& path, std::string* error) {
    const auto fail = [&](std::string message) {
        if (error != nullptr) *error = std::move(message);
        return false;
    };
    if (surface.width <= 0 || surface.height <= 0) return fail("an empty surface has no picture to write");
    const auto width = static_cast<size_t>(surface.width);
    const auto height = static_cast<size_t>(surface.height);
    if (surface.pels.size() != width * height) return fail("the surface's pels do not match its size");

    std::vector<uint8_t> rows(width * height * 3);
    uint8_t* out = rows.data();
    // Counts from height - 1 down to 0; the test comes before the decrement, so the unsigned y
    // ends the loop properly.
    for (size_t y = height; y-- > 0;) {
        for (size_t x = 0; x < width; ++x) {
            // The top byte is dropped: 0x00123456 is written as 0x12, 0x34, 0x56.
            const uint32_t pel = surface.pels[y * width + x];
            *out++ = static_cast<uint8_t>(pel >> 16);
            *out++ = static_cast<uint8_t>(pel >> 8);
            *out++ = static_cast<uint8_t>(pel);
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The positive row stride of width * 3 bytes tells libpng that the first row in memory is the
    // top one.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rows.data(),
                                                 static_cast<png_int_32>(width * 3), nullptr) != 0;
    // Copied before the image record is released, for use in the error text.
    const std::string message = image.message;
    png_image_free(&image);
    if (!written) return fail("cannot write " + path + ": " + message);
    return true;
}

}  // namespace platform::display
