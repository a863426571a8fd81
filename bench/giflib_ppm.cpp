// giflib-ppm INPUT.gif OUTPUT.ppm: the benchmark's giflib program. It decodes
// the file to a screen of 32-bit pels as the in-process comparison does
// (DGifSlurp, then every index through its colour map) and writes the PPM the
// way kelvo-decode does.
#include <cstdio>
#include <exception>

#include "bench/giflib_decode.h"
#include "tools/ppm_writer.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: giflib-ppm INPUT.gif OUTPUT.ppm\n");
        return 2;
    }
    kelvo::bench::GiflibPicture picture;
    try {
        picture = kelvo::bench::DecodeWithGiflib(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "giflib-ppm: %s\n", e.what());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    const bool written = kelvo::WritePpm(out, picture.width, picture.height, picture.pels.data(), picture.width);
    return std::fclose(out) == 0 && written ? 0 : 2;
}
