// The three encoders behind one result type. giflib is driven line by line,
// so the interlace order here is ours; ImageMagick and netpbm interlace by
// themselves and are run as programs.
#include "support/encoders.h"

#include <gif_lib.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "support/interlace.h"
#include "support/oracle.h"
#include "support/run_tool.h"

namespace kelvo::test {
namespace {

// Closes the encoder on the early returns. The close error is dropped because those paths already
// report a failure; the successful path releases the handle and checks the close itself.
struct EncoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using EncoderHandle = std::unique_ptr<GifFileType, EncoderCloser>;

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapHandle = std::unique_ptr<ColorMapObject, MapDeleter>;

// Null means either that the list was empty, so no map is wanted, or that giflib refused the size,
// since it takes only powers of two. Callers tell the two apart by testing the list for emptiness.
MapHandle MakeMap(const std::vector<Rgb>& entries) {
    if (entries.empty()) return nullptr;
    MapHandle map(GifMakeMapObject(static_cast<int>(entries.size()), nullptr));
    if (!map) return nullptr;
    for (size_t i = 0; i < entries.size(); ++i) map->Colors[i] = {entries[i].red, entries[i].green, entries[i].blue};
    return map;
}

Encoded Failed(std::string message) { return {Encoded::Status::failed, std::move(message)}; }

std::string GiflibError(int code) {
    const char* text = GifErrorString(code);
    // GifErrorString returns null for a code it does not know, and a std::string must not be built
    // from null.
    return std::string("giflib: ") + (text != nullptr ? text : "unknown error");
}

// A tool can report success and still write another version of the format, so the file's own
// signature decides the status.
Encoded Checked(const std::string& path, const std::string& tool) {
    if (!StartsWithGif87a(path)) return {Encoded::Status::notGif87a, tool + " did not write a GIF87a file"};
    return {Encoded::Status::written, {}};
}

bool WritePpm(const RgbImage& picture, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    // The members are uint8_t, which a stream writes as raw characters and not as digits, just
    // what a binary PPM needs after its text header.
    for (const Rgb& pel : picture.pels) out << pel.red << pel.green << pel.blue;
    return static_cast<bool>(out.flush());
}

}  // namespace

Encoded WriteWithGiflib(const IndexedFile& file, const std::string& path) {
    MapHandle globalMap = MakeMap(file.globalMap);
    if (!file.globalMap.empty() && !globalMap) return Failed("global map size is not a power of two");
    int error = 0;
    // The false lets giflib overwrite an existing file. A failed open leaves no object to ask, so
    // its code comes back through error, while later failures are read from gif->Error.
    EncoderHandle gif(EGifOpenFileName(path.c_str(), false, &error));
    if (!gif) return Failed(GiflibError(error));
    // Asks for the 87a signature. This has to precede the screen descriptor, because that call
    // writes the signature.
    EGifSetGifVersion(gif.get(), false);
    if (EGifPutScreenDesc(gif.get(), file.width, file.height, file.colorResolution, file.background,
                          globalMap.get()) == GIF_ERROR)
        return Failed(GiflibError(gif->Error));

    for (const IndexedImage& image : file.images) {
        const size_t width = image.width;
        // The row copies below are unchecked and rely on this exact count: a 4 x 3 image needs 12
        // indices, and its row 2 covers 8 to 11. The size_t width keeps the product out of int
        // arithmetic, which 65535 x 65535 would overflow.
        if (image.indices.size() != width * image.height) return Failed("image indices do not match its size");
        MapHandle localMap = MakeMap(image.localMap);
        if (!image.localMap.empty() && !localMap) return Failed("local map size is not a power of two");
        if (EGifPutImageDesc(gif.get(), image.left, image.top, image.width, image.height, image.interlaced,
                             localMap.get()) == GIF_ERROR)
            return Failed(GiflibError(gif->Error));
        std::vector<int> rows;
        if (image.interlaced) {
            // Lines are stored in the order they are put, so for a height of 5 the rows go out as
            // 0, 4, 2, 1, 3.
            rows = InterlacedRows(image.height);
        } else {
            for (int r = 0; r < image.height; ++r) rows.push_back(r);
        }
        // EGifPutLine takes a writable buffer and masks the pels in place, so each row is copied
        // out of the const indices first.
        std::vector<GifPixelType> line(width);
        for (int row : rows) {
            const auto first = image.indices.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * width);
            std::copy(first, first + static_cast<std::ptrdiff_t>(width), line.begin());
            if (EGifPutLine(gif.get(), line.data(), image.width) == GIF_ERROR) return Failed(GiflibError(gif->Error));
        }
    }
    // Closing writes the trailer; a failure there is a failure of the file.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) return Failed(GiflibError(error));
    return Checked(path, "giflib");
}

Encoded WriteWithImageMagick(int width, int height, const std::vector<std::string>& source, int colors,
                             bool interlaced, unsigned seed, const std::string& path) {
    if (!ToolAvailable("convert")) return {Encoded::Status::toolMissing, "ImageMagick's convert is not installed"};
    // convert works through its arguments from left to right: the seed and size must stand before
    // the source they apply to, and the colour reduction after it.
    std::vector<std::string> argv = {"convert", "-seed", std::to_string(seed),
                                     "-size", std::to_string(width) + "x" + std::to_string(height)};
    argv.insert(argv.end(), source.begin(), source.end());
    argv.insert(argv.end(), {"+dither", "-colors", std::to_string(colors)});
    if (interlaced) argv.insert(argv.end(), {"-interlace", "GIF"});
    // The gif87: prefix selects the output format, whatever extension the path has.
    argv.push_back("gif87:" + path);
    if (RunTool(argv) != 0) return Failed("convert failed");
    return Checked(path, "convert");
}

Encoded WriteWithNetpbm(const RgbImage& picture, bool interlaced, const std::string& path) {
    std::string tool;
    // The first name found wins, so ppmtogif is looked for only when pamtogif is absent.
    for (const char* name : {"pamtogif", "ppmtogif"})
        if (tool.empty() && ToolAvailable(name)) tool = name;
    if (tool.empty()) return {Encoded::Status::toolMissing, "netpbm's pamtogif is not installed"};
    const std::string ppm = path + ".ppm";
    if (!WritePpm(picture, ppm)) return Failed("cannot write " + ppm);
    std::vector<std::string> argv = {tool, "-quiet"};
    if (interlaced) argv.push_back("-interlace");
    argv.push_back(ppm);
    // The netpbm tools write the picture to standard output, so the path goes to RunTool and not
    // into argv.
    if (RunTool(argv, path) != 0) return Failed(tool + " failed");
    return Checked(path, tool);
}

}  // namespace kelvo::test
