// Whole files through the program's decoder and the stack-based reference
// decoder, on the decoder thread as the viewer runs them: generated files of
// one to four images with different code sizes, places, interlacing and local
// maps, valid, damaged or cut short, one after another without clearing the
// tables (so each file meets the tables the earlier ones left), and a few
// large ones whose data span many input buffers. The reports, the reads (of
// one byte each, so that every report's place is exact), the outcome and the
// pels must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/testing.h"
#include "support/decode_differential.h"
#include "support/gif_writer.h"
#include "support/lzw_reference.h"
#include "support/lzw_streams.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

#if defined(KELVO_SANITIZED)
constexpr int kFiles = 300;
#else
constexpr int kFiles = 3000;
#endif

std::vector<Rgb> Map(LzwStreamGenerator& random, size_t entries) {
    std::vector<Rgb> map(entries);
    for (Rgb& rgb : map) {
        const uint64_t value = random.Random();
        rgb = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
    }
    return map;
}

std::vector<uint8_t> GeneratedFile(LzwStreamGenerator& random) {
    GifWriter gif;
    const auto screenWidth = static_cast<uint16_t>(1 + random.Below(64));
    const auto screenHeight = static_cast<uint16_t>(1 + random.Below(48));
    gif.Header(screenWidth, screenHeight, Map(random, size_t{2} << random.Below(8)),
               static_cast<uint8_t>(random.Below(256)));
    const int images = 1 + random.Below(4);
    for (int i = 0; i < images; ++i) {
        if (random.Below(6) == 0) gif.Extension(0xF9, {{1, 2, 3, 4}});
        const LzwImage image = random.Next();
        const int localBits = random.Below(3) == 0 ? 1 + random.Below(8) : 0;
        ImageDescriptor descriptor;
        descriptor.left = static_cast<uint16_t>(random.Below(screenWidth + 8));
        descriptor.top = static_cast<uint16_t>(random.Below(screenHeight + 8));
        descriptor.width = static_cast<uint16_t>(image.width);
        descriptor.height = static_cast<uint16_t>(image.height);
        descriptor.flags = ImageFlags(localBits != 0, random.Below(3) == 0, localBits != 0 ? localBits : 1);
        gif.Image(descriptor);
        if (localBits != 0) gif.ColorMap(Map(random, size_t{1} << localBits));
        gif.Raw(image.raster);
    }
    if (random.Below(4) != 0) gif.Trailer();
    return random.Below(8) == 0 ? gif.Truncated(static_cast<size_t>(random.Below(static_cast<int>(gif.Size()))))
                                : gif.Bytes();
}

// The files come in shards, each the stream of files its seed generates, one
// after another from cleared tables: they decode in parallel.
constexpr int kShards = 4;

class GeneratedFiles : public testing::TestWithParam<int> {};

TEST_P(GeneratedFiles, InARowDecodeAsWithTheReference) {
    TempDir folder;
    const std::string path = folder.File("generated.gif");
    LzwStreamGenerator random(static_cast<uint64_t>(2026 + GetParam()));
    ClearDecoderTables();
    ClearReferenceTables();
    for (int i = 0; i < kFiles / kShards; ++i) {
        const std::vector<uint8_t> bytes = GeneratedFile(random);
        ASSERT_TRUE(SaveBytes(path, bytes));
        const DecoderDifference difference = CompareWithReference(path, 1, false);
        ASSERT_TRUE(difference.same) << "file " << i << " of shard " << GetParam() << " (" << bytes.size()
                                     << " bytes): " << difference.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, GeneratedFiles, testing::Range(0, kShards),
                         [](const testing::TestParamInfo<int>& param) { return "Seed" + std::to_string(param.param); });

// Pictures large enough that their data span many input buffers, in one
// image or several with different code sizes.
TEST(DecoderDifferential, LargeFilesDecodeAsWithTheReference) {
    TempDir folder;
    const std::string path = folder.File("large.gif");
    LzwStreamGenerator random(12);
    for (int i = 0; i < 6; ++i) {
        GifWriter gif;
        gif.Header(640, 480, Map(random, 256));
        for (int image = 0; image < 1 + i % 3; ++image) {
            const int codeSize = 2 + random.Below(8);
            const int colours = std::min(256, 1 << codeSize);
            // Runs of one pel, long or short, with a pattern over them in
            // every other file: strings of every length.
            const auto run = static_cast<size_t>(1 + random.Below(40));
            std::vector<uint8_t> pels(static_cast<size_t>(600 * 400));
            for (size_t p = 0; p < pels.size(); ++p)
                pels[p] = static_cast<uint8_t>((p / run + p % 7 * static_cast<size_t>(i % 2)) %
                                               static_cast<size_t>(colours));
            ImageDescriptor descriptor;
            descriptor.left = static_cast<uint16_t>(image * 17);
            descriptor.top = static_cast<uint16_t>(image * 23);
            descriptor.width = 600;
            descriptor.height = 400;
            descriptor.flags = ImageFlags(false, image == 1, 8);
            gif.Image(descriptor).Pixels(static_cast<uint8_t>(codeSize), pels, {.clearWhenFull = i != 4},
                                         1 + random.Below(255));
        }
        gif.Trailer();
        ASSERT_TRUE(SaveBytes(path, i == 5 ? gif.Truncated(gif.Size() * 2 / 3) : gif.Bytes()));
        const DecoderDifference difference = CompareWithReference(path, static_cast<unsigned short>(i < 2 ? 13 : 0));
        EXPECT_TRUE(difference.same) << "file " << i << ": " << difference.what;
    }
}

}  // namespace
}  // namespace kelvo::test
