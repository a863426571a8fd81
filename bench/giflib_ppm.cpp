// giflib-ppm INPUT.gif OUTPUT.ppm: the benchmark's giflib program. It decodes
// the file to a screen of 32-bit pels as the in-process comparison does (the
// oracle's DGifSlurp, then every index through the colour map) and writes the
// PPM the way kelvo-decode does.
#include <cstdio>
#include <optional>
#include <string>

#include "support/oracle.h"
#include "tools/ppm_writer.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: giflib-ppm INPUT.gif OUTPUT.ppm\n");
        return 2;
    }
    std::string why;
    const std::optional<kelvo::test::Picture> picture = kelvo::test::ComposeWithGiflib(argv[1], &why);
    if (!picture) {
        std::fprintf(stderr, "giflib-ppm: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    const bool written = kelvo::WritePpm(out, picture->width, picture->height, picture->pels.data(), picture->width);
    return std::fclose(out) == 0 && written ? 0 : 2;
}
