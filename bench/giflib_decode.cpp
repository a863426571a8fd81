// giflib's DGifSlurp hands back every image's indices, de-interlaced; this
// composes them onto the screen: images at their place, clipped, later ones on
// top, each through its own map or the global one, the rest in the background.
#include "bench/giflib_decode.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace kelvo::bench {
namespace {

// Runs on the throwing paths too, so a file that DGifSlurp rejects is still closed.
struct GifDecoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Without a map, and past its last entry, the table stays 0, so any byte from a raster can index
// it.
std::array<uint32_t, 256> Lookup(const ColorMapObject* map) {
    std::array<uint32_t, 256> lookup{};
    for (int i = 0; map != nullptr && i < map->ColorCount && i < 256; ++i) {
        const GifColorType& c = map->Colors[i];
        lookup[static_cast<size_t>(i)] = uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
    }
    return lookup;
}

}  // namespace

GiflibPicture DecodeWithGiflib(const std::string& path) {
    int error = 0;
    std::unique_ptr<GifFileType, GifDecoderCloser> gif(DGifOpenFileName(path.c_str(), &error));
    if (gif == nullptr) throw std::runtime_error(path + ": " + GifErrorString(error));
    // Failures after opening are kept in gif->Error; error holds only what the open call reported.
    if (DGifSlurp(gif.get()) != GIF_OK) throw std::runtime_error(path + ": " + GifErrorString(gif->Error));

    GiflibPicture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    const std::array<uint32_t, 256> global = Lookup(gif->SColorMap);
    picture.pels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                        global[static_cast<size_t>(gif->SBackGroundColor & 0xFF)]);

    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        const std::array<uint32_t, 256> local = desc.ColorMap != nullptr ? Lookup(desc.ColorMap) : global;
        // On a screen 320 wide, an image at Left 300 with Width 50 keeps 20 columns, and one at
        // Left 400 gives -80, clamped to 0. The rows are cut the same way.
        const int columns = std::clamp(picture.width - desc.Left, 0, desc.Width);
        const int rows = std::clamp(picture.height - desc.Top, 0, desc.Height);
        for (int y = 0; y < rows; ++y) {
            // Steps by the full image width, not by columns, so clipped pels are skipped and each
            // row starts at its own first index.
            const GifByteType* in = image.RasterBits + static_cast<size_t>(y) * static_cast<size_t>(desc.Width);
            uint32_t* out = picture.pels.data() +
                            static_cast<size_t>(desc.Top + y) * static_cast<size_t>(picture.width) +
                            static_cast<size_t>(desc.Left);
            // Each pel overwrites what lies below; no index is treated as transparent.
            for (int x = 0; x < columns; ++x) out[x] = local[in[x]];
        }
    }
    return picture;
}

}  // namespace kelvo::bench
