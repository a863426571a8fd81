// GIF87a files made at test time by independent encoders: giflib's encoder,
// ImageMagick's convert and netpbm's pamtogif. Each writer says whether it
// wrote a GIF87a file, lacks its tool, or wrote something else (a GIF89a file
// is left alone and skipped: KELVO refuses it by design).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gif_writer.h"

namespace kelvo::test {

struct IndexedImage {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool interlaced = false;
    std::vector<uint8_t> indices;  // width x height, top row first
    std::vector<Rgb> localMap;     // none when empty
};

struct IndexedFile {
    uint16_t width = 0;
    uint16_t height = 0;
    int colorResolution = 8;
    uint8_t background = 0;
    std::vector<Rgb> globalMap;  // 2, 4, ... or 256 entries
    std::vector<IndexedImage> images;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pels;  // top row first
};

struct Encoded {
    enum class Status { written, toolMissing, notGif87a, failed };
    Status status = Status::failed;
    std::string message;

    bool ok() const { return status == Status::written; }
};

// For tests: skips when the tool is missing or wrote no GIF87a file, fails
// when it failed. The macro also returns from the test in both cases.
// Inline, so that a program that only writes files (a benchmark's generator)
// links no GoogleTest.
inline void RequireEncoded(const Encoded& encoded) {
    if (encoded.status == Encoded::Status::toolMissing || encoded.status == Encoded::Status::notGif87a)
        GTEST_SKIP() << encoded.message;
    ASSERT_TRUE(encoded.ok()) << encoded.message;
}
#define KELVO_REQUIRE_ENCODED(expression)                                                    \
    do {                                                                                     \
        ::kelvo::test::RequireEncoded(expression);                                           \
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;      \
    } while (false)

// Writes through EGifPutLine, an interlaced image's rows in interlace order.
Encoded WriteWithGiflib(const IndexedFile& file, const std::string& path);
// convert [-seed S] -size WxH SOURCE... +dither -colors N [-interlace GIF] gif87:PATH,
// where source is e.g. {"gradient:red-blue"} or {"xc:gray", "+noise", "Random"}.
Encoded WriteWithImageMagick(int width, int height, const std::vector<std::string>& source, int colors,
                             bool interlaced, unsigned seed, const std::string& path);
// pamtogif (or ppmtogif) of the picture given as a binary PPM beside the output.
Encoded WriteWithNetpbm(const RgbImage& picture, bool interlaced, const std::string& path);

}  // namespace kelvo::test
