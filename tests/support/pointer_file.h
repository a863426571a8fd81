// A pointer (icon) resource built pel by pel, for the tests' modules: "IC",
// the total size, the hot spot (0, 0), the offset of the bits, a one-bit
// bitmap header twice the pointer's height, two colour entries, then the rows
// bottom first, each padded to 4 bytes with the leftmost pel in the high bit:
// the XOR mask, then the AND mask.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kelvo::test {

struct PointerPel {
    bool andBit = false;
    bool xorBit = false;
};

// `pel(x, y)` gives each pel's bits, y counted from the bottom row.
std::vector<uint8_t> PointerFile(int width, int height, const std::function<PointerPel(int x, int y)>& pel);

}  // namespace kelvo::test
