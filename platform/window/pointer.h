// The pointer (icon) resource format: "IC", the total size (ULONG), the hot
// spot (two USHORTs), the offset of the bits (ULONG), a one-bit bitmap header
// twice the icon's height, two colour entries, then the rows bottom first,
// each padded to 4 bytes with the leftmost pel in the high bit: the XOR mask
// in the lower half, the AND mask in the upper half.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/display.h"
#include "platform/types.h"

namespace platform::window {

struct PointerImage {
    int width = 0;
    int height = 0;
    // One byte a pel, 0 or 1, row 0 at the bottom.
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;

    uint8_t And(int x, int y) const { return andMask[Index(x, y)]; }
    uint8_t Xor(int x, int y) const { return xorMask[Index(x, y)]; }
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); }
};

inline constexpr int kMaxPointerSide = 256;

// Empty for anything but a well-formed pointer of 1 to kMaxPointerSide pels a
// side that lies wholly inside `size` bytes.
std::optional<PointerImage> DecodePointer(const void* data, ULONG size);

// For a native window icon: AND 0 pels opaque in their XOR colour (0 black,
// 1 white), AND 1 XOR 0 transparent, AND 1 XOR 1 (inverting the screen, which
// an icon cannot do) opaque white.
display::Icon ToIcon(const PointerImage& image);

}  // namespace platform::window
