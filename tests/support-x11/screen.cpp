// PNG reading through libpng's simplified API, and screenshots by ImageMagick
// (`import -window root`), read back the same way.
#include "support-x11/screen.h"

#include <png.h>

#include <algorithm>

#include "support-x11/xvfb.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace kelvo::test {

std::optional<Picture> ReadPng(const std::string& path, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure libpng has already released its own state, so only the error text is left to pass
    // on.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        if (why != nullptr) *why = std::string("cannot read ") + path + ": " + image.message;
        return std::nullopt;
    }
    // The format must be set between the two read calls: it makes libpng convert every colour type
    // to three bytes a pel, and PNG_IMAGE_SIZE computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        if (why != nullptr) *why = std::string("cannot decode ") + path + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pels.resize(static_cast<size_t>(image.width) * image.height);
    // Packs three bytes into one pel: 0x12, 0x34, 0x56 become 0x00123456.
    for (size_t i = 0; i < picture.pels.size(); ++i)
        picture.pels[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    return picture;
}

std::optional<Picture> Screenshot(std::string* why) {
    if (!ToolAvailable("import")) {
        if (why != nullptr) *why = "ImageMagick's import is not installed";
        return std::nullopt;
    }
    TempDir folder;
    const std::string file = folder.File("screen.png");
    if (RunX11Tool({"import", "-window", "root", "png:" + file}) != 0) {
        if (why != nullptr) *why = "import -window root failed";
        return std::nullopt;
    }
    // The file is read while `folder` is still in scope, so the screenshot is there until the
    // Picture is built.
    return ReadPng(file, why);
}

Picture Crop(const Picture& picture, int left, int top, int width, int height) {
    Picture part;
    // Only the right and bottom edges are clipped: left 90 and width 20 in a picture 100 wide give
    // 10 columns, and a left past the edge gives 0. `left` and `top` are used as given, so they
    // must not be negative.
    part.width = std::max(0, std::min(width, picture.width - left));
    part.height = std::max(0, std::min(height, picture.height - top));
    part.pels.reserve(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) part.pels.push_back(picture.At(left + x, top + y));
    return part;
}

}  // namespace kelvo::test
