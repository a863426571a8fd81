// PNG output through libspng's progressive encoder: each row is asked for as
// it is compressed, and errors come back as results, never as a long jump.
#include "display/png_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "display/png_library.h"
#include "platform/host/png.h"

namespace platform::host {

bool WritePng(std::FILE* out, const PngPicture& picture, std::string* error) {
    const auto fail = [&](std::string message) {
        if (error != nullptr) *error = std::move(message);
        return false;
    };
    // These checks come before the library is loaded, so an unusable picture is refused with its
    // own reason even where libspng is absent.
    if (picture.width <= 0 || picture.height <= 0) return fail("an empty picture cannot be written as PNG");
    if (picture.palette.size() > 256) return fail("a PNG palette holds 256 colours at most");
    if (!picture.row) return fail("the picture has no rows to write");
    const display::PngLibrary* lib = display::LoadPngLibrary(error);
    if (lib == nullptr) return false;

    const auto deleter = [lib](spng_ctx* ctx) { lib->ctx_free(ctx); };
    // The context is freed on every way out, through the same table that made it. The stream is
    // not closed here; that stays with the caller.
    const std::unique_ptr<spng_ctx, decltype(deleter)> ctx(lib->ctx_new(SPNG_CTX_ENCODER), deleter);
    if (ctx == nullptr) return fail("out of memory for the PNG writer");
    const bool indexed = !picture.palette.empty();
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(picture.width);
    header.height = static_cast<uint32_t>(picture.height);
    header.bit_depth = 8;
    header.color_type = indexed ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR;
    // A failed write says why in errno.
    const auto check = [&](int result) {
        if (result == 0) return true;
        // errno is copied before the message is built, since building it may change errno, and put
        // back for the caller afterwards. The system's reason is used only when the stream itself
        // reports an error; otherwise libspng's own text is.
        const int cause = errno;
        if (error != nullptr)
            *error = std::ferror(out) && cause != 0 ? std::strerror(cause) : lib->strerror(result);
        errno = cause;
        return false;
    };
    if (!check(lib->set_png_file(ctx.get(), out)) || !check(lib->set_ihdr(ctx.get(), &header))) return false;
    if (indexed) {
        spng_plte palette{};
        palette.n_entries = static_cast<uint32_t>(picture.palette.size());
        for (size_t i = 0; i < picture.palette.size(); ++i) {
            // Each colour is split from 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0.
            const uint32_t rgb = picture.palette[i];
            palette.entries[i] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                  static_cast<uint8_t>(rgb), 0};
        }
        if (!check(lib->set_plte(ctx.get(), &palette))) return false;
    }
    // Indices of a palette gain nothing from filtering.
    if (!check(lib->set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, picture.compressionLevel)) ||
        !check(lib->set_option(ctx.get(), SPNG_FILTER_CHOICE, indexed ? SPNG_DISABLE_FILTERING : SPNG_FILTER_CHOICE_ALL)) ||
        !check(lib->encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)))
        return false;

    // The encoder was started with no image, so the pels arrive one row at a time through this
    // reused buffer. A picture 100 pels wide needs 100 bytes a row with a palette and 300 without.
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * (indexed ? 1 : 3));
    for (int y = 0; y < picture.height; ++y) {
        picture.row(y, row.data());
        const int result = lib->encode_row(ctx.get(), row.data(), row.size());
        // The encoder answers the last row with SPNG_EOI, which is success only there; on an
        // earlier row it falls through and is reported as an error.
        if (result == SPNG_EOI && y == picture.height - 1) return true;
        if (result != 0) return check(result);
    }
    return fail("the PNG writer wanted more rows than the picture has");
}

}  // namespace platform::host

namespace platform::display {

bool WritePng(const graphics::Surface& surface, const std::string& path, std::string* error) {
    const auto fail = [&](std::string message) {
        if (error != nullptr) *error = std::move(message);
        return false;
    };
    // The surface is checked before the file is opened, because opening for writing would empty a
    // file already at that path.
    if (surface.width <= 0 || surface.height <= 0) return fail("an empty surface has no picture to write");
    const auto width = static_cast<size_t>(surface.width);
    const auto height = static_cast<size_t>(surface.height);
    if (surface.pels.size() != width * height) return fail("the surface's pels do not match its size");

    host::PngPicture picture;
    picture.width = surface.width;
    picture.height = surface.height;
    picture.row = [&](int y, uint8_t* out) {
        // PNG wants the top row first and the surface stores it last: with 10 rows, y 0 reads
        // surface row 9 and y 9 reads row 0.
        const uint32_t* pel = surface.pels.data() + (height - 1 - static_cast<size_t>(y)) * width;
        for (size_t x = 0; x < width; ++x, ++pel) {
            *out++ = static_cast<uint8_t>(*pel >> 16);
            *out++ = static_cast<uint8_t>(*pel >> 8);
            *out++ = static_cast<uint8_t>(*pel);
        }
    };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return fail("cannot write " + path + ": " + std::strerror(errno));
    std::string why;
    bool written = host::WritePng(file, picture, &why);
    // Closing flushes what is still buffered, so a full disk may show only now. The file is closed
    // whether or not the writing succeeded, and an earlier reason is kept over one from closing.
    if (std::fclose(file) != 0 && written) {
        written = false;
        why = std::strerror(errno);
    }
    if (written) return true;
    // A failed write leaves no partial picture behind; the file is closed before it is removed.
    std::remove(path.c_str());
    return fail("cannot write " + path + ": " + why);
}

}  // namespace platform::display
