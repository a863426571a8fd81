// The oracle tests' files as one list: giflib's encoder at every depth, odd
// widths, interlaced heights, offsets, overlaps and clipping; streams that
// only the test writer makes; ImageMagick's and netpbm's encoders. Each case
// writes its file on demand, so that other tests can run over the same corpus.
#include "support/oracle_corpus.h"

#include "support/gif_writer.h"
#include "support/test_content.h"

namespace kelvo::test {
namespace {

// The defaults at the end let a layout of four numbers stand for a plain image: not interlaced, no
// local map.
struct ImageLayout {
    uint16_t left;
    uint16_t top;
    uint16_t width;
    uint16_t height;
    bool interlaced = false;
    int localMapBits = 0;  // 0: none
};

// One file to be made by giflib's encoder. bits sets both the size of the global map and the
// colour resolution; background may lie past that map.
struct GiflibCase {
    std::string name;
    uint16_t width;
    uint16_t height;
    int bits;
    uint8_t background;
    std::vector<ImageLayout> images;
};

// Turns a case into the file description that WriteWithGiflib takes. The seed starts at 1 and
// moves on with each image, so a case gives the same pels on each run while its images get
// different seeds.
IndexedFile Build(const GiflibCase& c) {
    IndexedFile file{.width = c.width, .height = c.height, .colorResolution = c.bits, .background = c.background,
                     .globalMap = TestMap(c.bits), .images = {}};
    uint32_t seed = 1;
    for (const ImageLayout& layout : c.images) {
        // A local map may be deeper than the global one; its extra indices
        // fall past the global map.
        const int bits = layout.localMapBits != 0 ? layout.localMapBits : c.bits;
        file.images.push_back({.left = layout.left,
                               .top = layout.top,
                               .width = layout.width,
                               .height = layout.height,
                               .interlaced = layout.interlaced,
                               .indices = TestIndices(size_t{layout.width} * layout.height, 1 << bits, seed++),
                               .localMap = layout.localMapBits != 0 ? TestMap(layout.localMapBits, 77) : std::vector<Rgb>{}});
    }
    return file;
}

// In the Width cases the screen is 11 pels wider than the image, which starts at column 2. Padding
// adds at most 7, so the padded line ends within width + 9 and none of it is clipped: 13 pels pad
// to 16 and fill columns 2 to 17 of 24.
std::vector<GiflibCase> GiflibCases() {
    std::vector<GiflibCase> cases;
    for (int bits = 1; bits <= 8; ++bits)
        cases.push_back({"Depth" + std::to_string(bits), 37, 23, bits, 1, {{0, 0, 37, 23}}});
    // A wider screen and a left offset keep the padding columns in view.
    for (uint16_t width : std::initializer_list<uint16_t>{1, 7, 13, 97, 333})
        cases.push_back({"Width" + std::to_string(width), static_cast<uint16_t>(width + 11), 6, 4, 9, {{2, 1, width, 4}}});
    // Short images leave some of the four passes empty. Height 1 has only row 0, height 2 adds a
    // row of the last pass, height 5 is the first with row 4, and height 9 the first with a second
    // row, 8, in the first pass.
    for (uint16_t height = 1; height <= 10; ++height)
        cases.push_back({"InterlacedHeight" + std::to_string(height), 16, 12, 3, 5, {{1, 1, 13, height, true}}});
    cases.push_back({"InterlacedLarge", 120, 70, 8, 200, {{9, 4, 97, 61, true}}});
    // The padded images stay apart: the first covers columns 0 to 23, the second starts at 30, and
    // the third starts at row 20, below both.
    cases.push_back({"ImagesAtOffsets", 64, 40, 5, 3, {{0, 0, 20, 10}, {30, 5, 13, 7, true}, {8, 20, 50, 17}}});
    // The second image pads to columns 10 to 33 and the third to 17 to 24. The third begins inside
    // the second and runs on below it, so it covers parts of both earlier images.
    cases.push_back({"OverlappingImages", 50, 30, 6, 0, {{0, 0, 50, 30}, {10, 5, 21, 15, true}, {17, 9, 5, 20}}});
    // Of the first image 5 columns and 5 rows stay on the screen, of the second 3 columns and all
    // 4 rows.
    cases.push_back({"PastTheRightAndBottomEdges", 30, 20, 4, 2, {{25, 15, 13, 9}, {27, 0, 9, 4, true}}});
    cases.push_back({"TwoColourMap", 19, 9, 1, 1, {{3, 2, 13, 5}}});
    // Index 200 with a map of 4 colours: both the bare screen and the padding columns must come
    // out white.
    cases.push_back({"BackgroundPastTheMap", 21, 11, 2, 200, {{4, 3, 9, 5}}});
    // The second image has a 3-bit local map over a 2-bit global one, so its indices 4 to 7 have
    // no global colour and must turn white.
    cases.push_back({"LocalMapIgnored", 24, 16, 2, 1, {{0, 0, 24, 16}, {5, 3, 11, 9, true, 3}}});
    // The largest picture of this list, 64,000 pels at 8 bits, against a code table that ends at
    // 4096 entries.
    cases.push_back({"TableFillsAndClears", 320, 200, 8, 0, {{0, 0, 320, 200}}});
    return cases;
}

// Streams giflib's encoder never writes, from the test writer.
struct WriterCase {
    const char* name;
    // Given apart from the map, which has 16 colours in each of these cases, so that a case can
    // use wider codes than its pels need.
    int codeSize;
    LzwOptions options;
    int blockSize;
    bool extensions;
};

// Writes two images, the second interlaced and lying wholly inside the first. With extensions on,
// blocks stand before, between and after the images' data in the order of the calls; the composed
// picture must not depend on them.
Encoded WriteWithTestWriter(const WriterCase& c, const std::string& path) {
    const std::vector<Rgb> map = TestMap(4);
    GifWriter gif;
    gif.Header(150, 110, map, 3);
    if (c.extensions) gif.Extension(0xF9, {{1, 2, 3, 4}}).Extension(0x01, {std::vector<uint8_t>(12, 9), {1, 2}});
    gif.Image({.left = 3, .top = 2, .width = 141, .height = 100, .flags = 0})
        .Pixels(static_cast<uint8_t>(c.codeSize), TestIndices(141 * 100, 16, 4), c.options, c.blockSize);
    if (c.extensions) gif.Extension(0xFE, {{'h', 'i'}});
    gif.Image({.left = 50, .top = 40, .width = 31, .height = 29, .flags = ImageFlags(false, true, 4)})
        .Pixels(static_cast<uint8_t>(c.codeSize), TestIndices(31 * 29, 16, 5), c.options, c.blockSize)
        .Trailer();
    return gif.Save(path) ? Encoded{Encoded::Status::written, {}} : Encoded{Encoded::Status::failed, "cannot write " + path};
}

struct MagickCase {
    const char* name;
    // Kept as separate arguments, because a noise source takes three of them while the others take
    // one.
    std::vector<std::string> source;
    int width;
    int height;
    int colors;
    bool interlaced;
};

const std::vector<std::string> kGradient = {"gradient:red-blue"};
const std::vector<std::string> kPlasma = {"plasma:fractal"};
const std::vector<std::string> kNoise = {"xc:gray", "+noise", "Random"};

struct NetpbmCase {
    const char* name;
    int width;
    int height;
    int colors;
    bool interlaced;
};

// Looks each index up in the palette first, since WriteWithNetpbm is given RGB pels and no map.
Encoded WriteNetpbmCase(const NetpbmCase& c, const std::string& path) {
    const std::vector<Rgb> palette = TestMap(8, 21);
    RgbImage picture{c.width, c.height, {}};
    for (uint8_t index : TestIndices(static_cast<size_t>(c.width) * static_cast<size_t>(c.height), c.colors, 8))
        picture.pels.push_back(palette[index]);
    return WriteWithNetpbm(picture, c.interlaced, path);
}

}  // namespace

// Builds only names and closures; no file exists until a case's write is called. Each closure
// copies its c, because the lists looped over are temporaries that are gone once their loop ends.
// The prefix names the encoder and keeps the names of the four groups apart.
std::vector<CorpusCase> OracleCorpus() {
    std::vector<CorpusCase> corpus;
    for (const GiflibCase& c : GiflibCases())
        corpus.push_back({"Giflib" + c.name, [c](const std::string& path) { return WriteWithGiflib(Build(c), path); }});
    // Each case departs from the plain stream in one respect. With sub-blocks of 1 byte, each data
    // byte has its own count, so even the first 5-bit codes run across block borders.
    for (const WriterCase& c : std::vector<WriterCase>{WriterCase{"FullTableWithoutClear", 4, {.clearWhenFull = false}, 255, false},
                                         WriterCase{"OneByteSubBlocks", 4, {}, 1, false},
                                         WriterCase{"OddSubBlocks", 4, {}, 7, false},
                                         WriterCase{"CodeSizeAboveTheDepth", 8, {}, 255, false},
                                         WriterCase{"ExtensionsBetweenImages", 4, {}, 255, true},
                                         WriterCase{"NoLeadingClear", 4, {.clearFirst = false}, 255, false}})
        corpus.push_back({std::string("Writer") + c.name, [c](const std::string& path) { return WriteWithTestWriter(c, path); }});
    // Widths 64 and 200 need no padding, while width 1 gets 7 columns of it.
    for (const MagickCase& c : std::vector<MagickCase>{MagickCase{"Gradient2", kGradient, 13, 7, 2, false},
                                         MagickCase{"Plasma4", kPlasma, 97, 31, 4, true},
                                         MagickCase{"Noise8", kNoise, 1, 40, 8, false},
                                         MagickCase{"Gradient16", kGradient, 333, 9, 16, true},
                                         MagickCase{"Plasma32", kPlasma, 64, 64, 32, false},
                                         MagickCase{"Noise64", kNoise, 71, 3, 64, true},
                                         MagickCase{"Plasma128", kPlasma, 200, 150, 128, true},
                                         MagickCase{"Noise256", kNoise, 255, 201, 256, false}})
        corpus.push_back({std::string("Magick") + c.name, [c](const std::string& path) {
                              return WriteWithImageMagick(c.width, c.height, c.source, c.colors, c.interlaced, 3, path);
                          }});
    // 5 and 200 are not powers of two, while a GIF map's size is, so those maps have more entries
    // than the picture has colours.
    for (const NetpbmCase& c : std::vector<NetpbmCase>{NetpbmCase{"TwoColours", 7, 5, 2, false},
                                         NetpbmCase{"FiveColours", 13, 10, 5, true},
                                         NetpbmCase{"SixteenColours", 97, 3, 16, false},
                                         NetpbmCase{"ManyColours", 333, 41, 200, true},
                                         NetpbmCase{"AllColours", 256, 64, 256, false}})
        corpus.push_back({std::string("Netpbm") + c.name, [c](const std::string& path) { return WriteNetpbmCase(c, path); }});
    return corpus;
}

}  // namespace kelvo::test
