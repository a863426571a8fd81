// The rival decode for the benchmarks: giflib reads the whole file with
// DGifSlurp, then every index goes through its colour map into a 32-bit pel of
// a screen-sized buffer, the same end product as KELVO's master bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::bench {

struct GiflibPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pels;  // 0x00RRGGBB, top row first
};

// Throws std::runtime_error when giflib cannot read the file.
GiflibPicture DecodeWithGiflib(const std::string& path);

}  // namespace kelvo::bench
