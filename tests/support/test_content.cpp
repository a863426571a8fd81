// Index runs and noise for the LZW encoders, and colour maps whose entries
// never coincide, so that a misplaced index always shows.
#include "support/test_content.h"

#include <stdexcept>

namespace kelvo::test {

std::vector<uint8_t> TestIndices(size_t count, int colors, uint32_t seed) {
    if (colors < 1 || colors > 256) throw std::invalid_argument("colours must be 1 to 256");
    const uint32_t range = static_cast<uint32_t>(colors);
    Random random(seed);
    std::vector<uint8_t> indices;
    indices.reserve(count);
    while (indices.size() < count) {
        const uint32_t kind = random.Below(4);
        const size_t length = 1 + random.Below(kind == 0 ? 40 : 8);
        const auto runIndex = static_cast<uint8_t>(random.Below(range));
        for (size_t i = 0; i < length && indices.size() < count; ++i)
            indices.push_back(kind == 0 ? runIndex : static_cast<uint8_t>(random.Below(range)));
    }
    return indices;
}

std::vector<Rgb> TestMap(int bits, uint32_t seed) {
    if (bits < 1 || bits > 8) throw std::invalid_argument("map depth must be 1 to 8");
    Random random(seed);
    std::vector<Rgb> map(size_t{1} << bits);
    // Entry i's red channel is i itself (times a step), so entries never coincide.
    const int step = 256 >> bits;
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = {static_cast<uint8_t>(static_cast<int>(i) * step + step / 2), static_cast<uint8_t>(random.Next()),
                  static_cast<uint8_t>(random.Next())};
    return map;
}

}  // namespace kelvo::test
