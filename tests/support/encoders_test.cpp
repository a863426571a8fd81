/*
 * Runs three external GIF encoders, giflib, ImageMagick and Netpbm, and checks that what they
 * write decodes to the expected picture. Each test builds its input, lets the encoder write into a
 * TempDir, reads the interlace flag back with giflib and then composes the file into a Picture for
 * comparison. The expected pixels come from the test's own input, or, for ImageMagick, from the
 * same picture written without interlacing.
 */
#include "support/encoders.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "support/oracle.h"
#include "support/temp_dir.h"
#include "support/test_content.h"

namespace kelvo::test {
namespace {

// A failure is recorded here with its reason but does not stop the test, so callers assert on the
// result before they dereference it.
std::optional<Picture> Compose(const std::string& path) {
    std::string why;
    std::optional<Picture> picture = ComposeWithGiflib(path, &why);
    EXPECT_TRUE(picture) << path << ": " << why;
    return picture;
}

// False also stands for a file that cannot be opened or read, or that has no such image. A false
// result therefore proves little alone; the tests compose the same file afterwards, which exposes
// an unreadable one.
bool ImageInterlaced(const std::string& path, int image = 0) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return false;
    const bool interlaced = DGifSlurp(gif) == GIF_OK && gif->ImageCount > image && gif->SavedImages[image].ImageDesc.Interlace;
    DGifCloseFile(gif, &error);
    return interlaced;
}

// The second image reaches the right edge, so no padding shows and the
// expected picture is the indices through the global map.
TEST(Encoders, GiflibWritesImagesAtTheirPlacesInterlacedOrNot) {
    IndexedFile file{.width = 21, .height = 13, .colorResolution = 3, .background = 1, .globalMap = TestMap(3),
                     .images = {}};
    file.images.push_back({.width = 21, .height = 13, .indices = TestIndices(21 * 13, 8, 1), .localMap = {}});
    file.images.push_back({.left = 5, .top = 2, .width = 16, .height = 10, .interlaced = true,
                           .indices = TestIndices(160, 8, 2), .localMap = TestMap(3, 99)});
    TempDir dir;
    const std::string path = dir.File("giflib.gif");
    KELVO_REQUIRE_ENCODED(WriteWithGiflib(file, path));
    EXPECT_FALSE(ImageInterlaced(path, 0));
    EXPECT_TRUE(ImageInterlaced(path, 1));

    Picture expected{21, 13, {}};
    for (uint8_t index : file.images[0].indices) expected.pels.push_back(file.globalMap[index].Packed());
    const IndexedImage& top = file.images[1];
    // The second image overwrites its rectangle in the first. Its top left pixel lands at 2 * 21 +
    // 5 = 47, and its last column is 5 + 15 = 20, the screen's last.
    for (int y = 0; y < top.height; ++y)
        for (int x = 0; x < top.width; ++x)
            expected.pels[static_cast<size_t>((top.top + y) * 21 + top.left + x)] =
                file.globalMap[top.indices[static_cast<size_t>(y * top.width + x)]].Packed();
    const std::optional<Picture> picture = Compose(path);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(SamePicture(expected, picture->width, picture->height, picture->pels));
}

// An encoder's own interlacing must give back the plain file's picture.
TEST(Encoders, ImageMagickInterlacedAndPlainFilesShowTheSamePicture) {
    struct Case {
        std::vector<std::string> source;
        int colors;
    };
    const Case cases[] = {{{"gradient:red-blue"}, 4}, {{"plasma:fractal"}, 256}};
    TempDir dir;
    for (const Case& c : cases) {
        const std::string plain = dir.File("plain.gif");
        const std::string interlaced = dir.File("interlaced.gif");
        KELVO_REQUIRE_ENCODED(WriteWithImageMagick(37, 19, c.source, c.colors, false, 5, plain));
        KELVO_REQUIRE_ENCODED(WriteWithImageMagick(37, 19, c.source, c.colors, true, 5, interlaced));
        EXPECT_TRUE(ImageInterlaced(interlaced)) << c.source[0];
        const std::optional<Picture> a = Compose(plain);
        const std::optional<Picture> b = Compose(interlaced);
        // Both pictures must exist before either is dereferenced below.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->width, 37);
        EXPECT_TRUE(SamePicture(*a, b->width, b->height, b->pels)) << c.source[0];
    }
}

TEST(Encoders, NetpbmKeepsEveryColourInterlacedOrNot) {
    const std::vector<Rgb> map = TestMap(3, 4);
    RgbImage input{13, 11, {}};
    for (uint8_t index : TestIndices(13 * 11, 5, 3)) input.pels.push_back(map[index]);
    // The expectation holds colours, not indices, so the encoder may order its colour map as it
    // likes.
    Picture expected{13, 11, {}};
    for (const Rgb& pel : input.pels) expected.pels.push_back(pel.Packed());
    TempDir dir;
    for (bool interlaced : {false, true}) {
        const std::string path = dir.File(interlaced ? "interlaced.gif" : "plain.gif");
        KELVO_REQUIRE_ENCODED(WriteWithNetpbm(input, interlaced, path));
        EXPECT_EQ(ImageInterlaced(path), interlaced);
        const std::optional<Picture> picture = Compose(path);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(SamePicture(expected, picture->width, picture->height, picture->pels)) << interlaced;
    }
}

}  // namespace
}  // namespace kelvo::test
