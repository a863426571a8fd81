// PNG files for tools and tests: the one writer of the collection form of
// kelvo-decode and of the automation API's snapshots. The rows are asked for
// one at a time as they are compressed, so a picture of any size needs no
// copy of its pels. libspng, and zlib with it, is loaded when the first PNG
// is written: a program that writes none never loads them.
#ifndef KELVO_PLATFORM_HOST_PNG_H
#define KELVO_PLATFORM_HOST_PNG_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform::host {

struct PngPicture {
    int width = 0;
    int height = 0;
    // Up to 256 colours 0x00RRGGBB, the rows being indices into them (an
    // 8-bit palette); empty, the rows are red, green and blue bytes.
    std::vector<uint32_t> palette;
    // Puts row `y` (0 the top) into `out`: `width` indices, or 3 * `width` bytes.
    std::function<void(int y, uint8_t* out)> row;
    // zlib's level, 0 to 9.
    int compressionLevel = 6;
};

// Writes the picture to `out`, lossless, 8 bits a sample; false, with the
// reason in *error, when it cannot (a failed write leaves errno as it set it).
bool WritePng(std::FILE* out, const PngPicture& picture, std::string* error);

}  // namespace platform::host

#endif
