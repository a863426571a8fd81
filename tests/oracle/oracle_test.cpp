// Files from independent encoders, decoded by the program's own decoder and
// compared pel for pel with the picture that giflib's decoding composes by
// KELVO's rules.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/decode_differential.h"
#include "support/encoders.h"
#include "support/gif_writer.h"
#include "support/oracle.h"
#include "support/temp_dir.h"
#include "support/test_content.h"
#include "gif/testing.h"
#include "platform/host/kernel.h"
#include "tools/decode_runner.h"

namespace kelvo::test {
namespace {

// Reads cut short, as a pipe or a slow device delivers them: a file must
// decode to the same pels and reports whatever the reads deliver at a time.
void ExpectTheSameUnderShortReads(const std::string& path, const DecodedFile& whole) {
    for (USHORT most : {1, 13, 787, 4096}) {
        SCOPED_TRACE("reads of at most " + std::to_string(most) + " bytes");
        platform::host::SetReadLimit(most);
        ClearDecoderTables();
        const DecodedFile cut = DecodeGifFile(path);
        platform::host::SetReadLimit(0);
        EXPECT_EQ(cut.outcome, whole.outcome);
        EXPECT_EQ(cut.reports, whole.reports);
        EXPECT_EQ(cut.width, whole.width);
        EXPECT_EQ(cut.height, whole.height);
        EXPECT_TRUE(cut.pels == whole.pels);
    }
}

void ExpectDecodesLikeTheOracle(const std::string& path) {
    std::string why;
    const std::optional<Picture> expected = ComposeWithGiflib(path, &why);
    ASSERT_TRUE(expected) << "oracle: " << why;
    const DecodedFile decoded = DecodeGifFile(path);
    ASSERT_EQ(decoded.outcome, DecodedFile::Outcome::accepted);
    for (const auto& [title, text] : decoded.reports) ADD_FAILURE() << "report: " << title << ": " << text;
    EXPECT_TRUE(SamePicture(*expected, decoded.width, decoded.height, decoded.pels));
    ExpectTheSameUnderShortReads(path, decoded);
    const DecoderDifference difference = CompareWithReference(path);
    EXPECT_TRUE(difference.same) << "against the reference decoder: " << difference.what;
}

struct ImageLayout {
    uint16_t left;
    uint16_t top;
    uint16_t width;
    uint16_t height;
    bool interlaced = false;
    int localMapBits = 0;  // 0: none
};

struct GiflibCase {
    std::string name;
    uint16_t width;
    uint16_t height;
    int bits;
    uint8_t background;
    std::vector<ImageLayout> images;
};

void PrintTo(const GiflibCase& c, std::ostream* out) { *out << c.name; }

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

std::vector<GiflibCase> GiflibCases() {
    std::vector<GiflibCase> cases;
    for (int bits = 1; bits <= 8; ++bits)
        cases.push_back({"Depth" + std::to_string(bits), 37, 23, bits, 1, {{0, 0, 37, 23}}});
    // A wider screen and a left offset keep the padding columns in view.
    for (uint16_t width : {1, 7, 13, 97, 333})
        cases.push_back({"Width" + std::to_string(width), static_cast<uint16_t>(width + 11), 6, 4, 9, {{2, 1, width, 4}}});
    for (uint16_t height = 1; height <= 10; ++height)
        cases.push_back({"InterlacedHeight" + std::to_string(height), 16, 12, 3, 5, {{1, 1, 13, height, true}}});
    cases.push_back({"InterlacedLarge", 120, 70, 8, 200, {{9, 4, 97, 61, true}}});
    cases.push_back({"ImagesAtOffsets", 64, 40, 5, 3, {{0, 0, 20, 10}, {30, 5, 13, 7, true}, {8, 20, 50, 17}}});
    cases.push_back({"OverlappingImages", 50, 30, 6, 0, {{0, 0, 50, 30}, {10, 5, 21, 15, true}, {17, 9, 5, 20}}});
    cases.push_back({"PastTheRightAndBottomEdges", 30, 20, 4, 2, {{25, 15, 13, 9}, {27, 0, 9, 4, true}}});
    cases.push_back({"TwoColourMap", 19, 9, 1, 1, {{3, 2, 13, 5}}});
    cases.push_back({"BackgroundPastTheMap", 21, 11, 2, 200, {{4, 3, 9, 5}}});
    cases.push_back({"LocalMapIgnored", 24, 16, 2, 1, {{0, 0, 24, 16}, {5, 3, 11, 9, true, 3}}});
    cases.push_back({"TableFillsAndClears", 320, 200, 8, 0, {{0, 0, 320, 200}}});
    return cases;
}

class GiflibFiles : public testing::TestWithParam<GiflibCase> {};

TEST_P(GiflibFiles, DecodeLikeTheOracle) {
    TempDir dir;
    const std::string path = dir.File("giflib.gif");
    KELVO_REQUIRE_ENCODED(WriteWithGiflib(Build(GetParam()), path));
    ExpectDecodesLikeTheOracle(path);
}

INSTANTIATE_TEST_SUITE_P(Oracle, GiflibFiles, testing::ValuesIn(GiflibCases()),
                         [](const testing::TestParamInfo<GiflibCase>& param) { return param.param.name; });

// Streams giflib's encoder never writes, from the test writer.
struct WriterCase {
    const char* name;
    int codeSize;
    LzwOptions options;
    int blockSize;
    bool extensions;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

class WriterFiles : public testing::TestWithParam<WriterCase> {};

TEST_P(WriterFiles, DecodeLikeTheOracle) {
    const WriterCase& c = GetParam();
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
    TempDir dir;
    const std::string path = dir.File("writer.gif");
    ASSERT_TRUE(gif.Save(path));
    ExpectDecodesLikeTheOracle(path);
}

INSTANTIATE_TEST_SUITE_P(Oracle, WriterFiles,
                         testing::Values(WriterCase{"FullTableWithoutClear", 4, {.clearWhenFull = false}, 255, false},
                                         WriterCase{"OneByteSubBlocks", 4, {}, 1, false},
                                         WriterCase{"OddSubBlocks", 4, {}, 7, false},
                                         WriterCase{"CodeSizeAboveTheDepth", 8, {}, 255, false},
                                         WriterCase{"ExtensionsBetweenImages", 4, {}, 255, true},
                                         WriterCase{"NoLeadingClear", 4, {.clearFirst = false}, 255, false}),
                         [](const testing::TestParamInfo<WriterCase>& param) { return std::string(param.param.name); });

struct MagickCase {
    const char* name;
    std::vector<std::string> source;
    int width;
    int height;
    int colors;
    bool interlaced;
};

void PrintTo(const MagickCase& c, std::ostream* out) { *out << c.name; }

class ImageMagickFiles : public testing::TestWithParam<MagickCase> {};

TEST_P(ImageMagickFiles, DecodeLikeTheOracle) {
    const MagickCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("magick.gif");
    KELVO_REQUIRE_ENCODED(WriteWithImageMagick(c.width, c.height, c.source, c.colors, c.interlaced, 3, path));
    ExpectDecodesLikeTheOracle(path);
}

const std::vector<std::string> kGradient = {"gradient:red-blue"};
const std::vector<std::string> kPlasma = {"plasma:fractal"};
const std::vector<std::string> kNoise = {"xc:gray", "+noise", "Random"};

INSTANTIATE_TEST_SUITE_P(Oracle, ImageMagickFiles,
                         testing::Values(MagickCase{"Gradient2", kGradient, 13, 7, 2, false},
                                         MagickCase{"Plasma4", kPlasma, 97, 31, 4, true},
                                         MagickCase{"Noise8", kNoise, 1, 40, 8, false},
                                         MagickCase{"Gradient16", kGradient, 333, 9, 16, true},
                                         MagickCase{"Plasma32", kPlasma, 64, 64, 32, false},
                                         MagickCase{"Noise64", kNoise, 71, 3, 64, true},
                                         MagickCase{"Plasma128", kPlasma, 200, 150, 128, true},
                                         MagickCase{"Noise256", kNoise, 255, 201, 256, false}),
                         [](const testing::TestParamInfo<MagickCase>& param) { return std::string(param.param.name); });

struct NetpbmCase {
    const char* name;
    int width;
    int height;
    int colors;
    bool interlaced;
};

void PrintTo(const NetpbmCase& c, std::ostream* out) { *out << c.name; }

class NetpbmFiles : public testing::TestWithParam<NetpbmCase> {};

TEST_P(NetpbmFiles, DecodeLikeTheOracle) {
    const NetpbmCase& c = GetParam();
    const std::vector<Rgb> palette = TestMap(8, 21);
    RgbImage picture{c.width, c.height, {}};
    for (uint8_t index : TestIndices(static_cast<size_t>(c.width) * static_cast<size_t>(c.height), c.colors, 8))
        picture.pels.push_back(palette[index]);
    TempDir dir;
    const std::string path = dir.File("netpbm.gif");
    KELVO_REQUIRE_ENCODED(WriteWithNetpbm(picture, c.interlaced, path));
    ExpectDecodesLikeTheOracle(path);
}

INSTANTIATE_TEST_SUITE_P(Oracle, NetpbmFiles,
                         testing::Values(NetpbmCase{"TwoColours", 7, 5, 2, false},
                                         NetpbmCase{"FiveColours", 13, 10, 5, true},
                                         NetpbmCase{"SixteenColours", 97, 3, 16, false},
                                         NetpbmCase{"ManyColours", 333, 41, 200, true},
                                         NetpbmCase{"AllColours", 256, 64, 256, false}),
                         [](const testing::TestParamInfo<NetpbmCase>& param) { return std::string(param.param.name); });

// Fuzz regression inputs that are valid files: each once decoded otherwise
// than every other decoder does.
class RegressionFiles : public testing::TestWithParam<const char*> {};

TEST_P(RegressionFiles, DecodeLikeTheOracle) {
    ExpectDecodesLikeTheOracle(std::string(KELVO_FUZZ_DIR "/regressions/") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Oracle, RegressionFiles,
                         testing::Values("no-leading-clear-code.gif", "surplus-lines-wrap-the-line-counter.gif"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             // no-leading-clear-code.gif: NoLeadingClearCode
                             std::string name;
                             bool upper = true;
                             for (const char* c = param.param; *c != '.'; ++c) {
                                 if (*c == '-') {
                                     upper = true;
                                 } else {
                                     name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
                                     upper = false;
                                 }
                             }
                             return name;
                         });

// Every fuzz seed and regression input, valid or not: its reports included.
// Corrupt codes can reach table entries that earlier files left behind, so
// each decode starts from cleared tables, as in the fuzz harness.
TEST(ShortReads, EveryFuzzInputDecodesAsWithWholeReads) {
    size_t inputs = 0;
    for (const char* folder : {"/corpus", "/regressions"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KELVO_FUZZ_DIR) + folder)) {
            if (entry.path().extension() != ".gif") continue;
            SCOPED_TRACE(entry.path().filename().string());
            ClearDecoderTables();
            ExpectTheSameUnderShortReads(entry.path().string(), DecodeGifFile(entry.path().string()));
            const DecoderDifference difference = CompareWithReference(entry.path().string());
            EXPECT_TRUE(difference.same) << "against the reference decoder: " << difference.what;
            ++inputs;
        }
    }
    EXPECT_GE(inputs, 40u);
}

}  // namespace
}  // namespace kelvo::test
